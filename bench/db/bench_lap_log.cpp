// The race file's write-ahead log while laps arrive in real time: every
// 50 ms a decoder tick writes the laps due since the last one through the
// race's lap writer (HistorialWriter: one commit a lap, on the disk from the
// file's own thread), for `seconds` of real time at `laps_per_s`. Reported:
// the laps per second written, the largest size the log file reached (its
// goal: under 64 MB at the line's sustained peak of about 267 laps a second,
// under 4 MB at 20 laps a second), the log's size at the end, the slowest
// tick's writes and how many ticks' writes took over 5 ms, and the disk
// thread's checkpoints. The race file lives in VK_BENCH_DIR (default: the
// system's temporary folder).
//
//   bench_lap_log                                        every rate, 10 minutes each
//   bench_lap_log --benchmark_filter=BM_LapLog/267/60    a minute at the peak
#include "DataControl.h"
#include "Database.h"
#include "DiskSync.h"
#include "HistorialWriter.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t fileSize(const QByteArray& path)
{
    struct stat st{};
    return ::stat(path.constData(), &st) == 0 ? int64_t(st.st_size) : 0;
}

void BM_LapLog(benchmark::State& state)
{
    const int64_t rate = state.range(0);
    const int64_t seconds = state.range(1);
    for (auto _ : state) {
        const QString base = qEnvironmentVariable("VK_BENCH_DIR");
        QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/vklog-XXXXXX")
                                         : base + QStringLiteral("/vklog-XXXXXX"));
        const QString file = dir.path() + QStringLiteral("/Carrera.mdb");
        if (!vk::schema::createFile(vk::schema::carreraVPT(), file).ok()) {
            state.SkipWithError("cannot create the race file");
            return;
        }
        const QByteArray log = QFile::encodeName(file + QStringLiteral("-wal"));
        int64_t largest = 0, laps = 0, slowTicks = 0, slowestTickNs = 0;
        uint64_t checkpoints = 0;
        {
            vk::DataControl carrera(QStringLiteral("Carrera"));
            carrera.setDatabaseName(file);
            vk::HistorialWriter writer(&carrera);
            const auto start = Clock::now();
            const auto end = start + std::chrono::seconds(seconds);
            auto tick = start;
            while (tick < end) {
                tick += std::chrono::milliseconds(50);
                std::this_thread::sleep_until(tick);
                const int64_t due = rate * std::chrono::duration_cast<std::chrono::milliseconds>(tick - start).count() / 1000;
                const auto from = Clock::now();
                for (; laps < due; ++laps) {
                    vk::HistorialRow row;
                    row.CodiPilot = laps % 40 + 1;
                    row.Vuelta = laps / 40 + 1;
                    row.Carril = int(laps % 40) + 1;
                    row.Tiempo = 2000 + laps % 50;
                    row.tiempototal = laps * 1000 / std::max<int64_t>(rate, 1);
                    row.Manga = 1;
                    if (!writer.write(row).ok()) {
                        state.SkipWithError("a lap was not written");
                        return;
                    }
                }
                const int64_t ns = (Clock::now() - from).count();
                slowestTickNs = std::max(slowestTickNs, ns);
                if (ns > 5'000'000) ++slowTicks;
                largest = std::max(largest, fileSize(log));
            }
            auto db = carrera.openDatabase();
            if (db.ok() && (*db)->diskSync()) checkpoints = (*db)->diskSync()->checkpoints();
            state.counters["log_end_MB"] = double(fileSize(log)) / 1048576.0;
            state.counters["rows"] = double(writer.written());
        }
        state.counters["laps_per_s"] = double(laps) / double(seconds);
        state.counters["log_largest_MB"] = double(largest) / 1048576.0;
        state.counters["ticks_over_5ms"] = double(slowTicks);
        state.counters["tick_slowest_ms"] = double(slowestTickNs) / 1e6;
        state.counters["checkpoints"] = double(checkpoints);
    }
}

}  // namespace

BENCHMARK(BM_LapLog)
    ->Args({267, 600})
    ->Args({20, 600})
    ->Args({267, 60})
    ->Args({20, 60})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
