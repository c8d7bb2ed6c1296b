// The race file's journal after a full disk: how long writing 10,000 held
// laps takes once the disk has room again (the held laps' retry: one
// flush), with the heat's record stored as a step after every 40 laps, as
// a heat of 4 lanes stores it at each phase. The laps are held by the data
// layer's full disk under the file (Database::failWritesTo); the time
// counts only the flush. Reported: the flush's time and the laps per
// second it wrote. The race file lives in VK_BENCH_DIR (default: the
// system's temporary folder).
//
//   bench_held_laps
#include "DataControl.h"
#include "Database.h"
#include "HeatRunStore.h"
#include "HistorialWriter.h"
#include "Schema.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_HeldLapsFlush(benchmark::State& state)
{
    const int64_t laps = state.range(0);
    const int64_t lapsPerStep = state.range(1);
    for (auto _ : state) {
        state.PauseTiming();
        const QString base = qEnvironmentVariable("VK_BENCH_DIR");
        QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/vkheld-XXXXXX")
                                         : base + QStringLiteral("/vkheld-XXXXXX"));
        const QString file = dir.path() + QStringLiteral("/Carrera.mdb");
        if (!vk::schema::createFile(vk::schema::carreraVPT(), file).ok()) {
            state.SkipWithError("cannot create the race file");
            return;
        }
        vk::DataControl carrera(QStringLiteral("Carrera"));
        carrera.setDatabaseName(file);
        {
            auto db = carrera.openDatabase();
            if (!db.ok() || !vk::ensureHeatRunSchema(**db).ok()) {
                state.SkipWithError("cannot prepare the race file");
                return;
            }
        }
        vk::HistorialWriter writer(&carrera);
        vk::Database::failWritesTo(file, vk::Database::diskFull());
        for (int64_t n = 0; n < laps; ++n) {
            vk::HistorialRow row;
            row.CodiPilot = n % 4 + 1;
            row.Vuelta = n / 4 + 1;
            row.Carril = int(n % 4) + 1;
            row.Tiempo = 4000 + n % 50;
            row.tiempototal = n * 1000;
            row.Manga = 1;
            row.Run = 1;
            (void)writer.write(row);
            if (lapsPerStep > 0 && (n + 1) % lapsPerStep == 0) {
                vk::StoredHeatRun record;
                record.manga = 1;
                record.run = 1;
                record.running = true;
                vk::JournalStep step;
                step.what = QStringLiteral("HeatRun");
                step.manga = 1;
                step.write = [record](vk::Database& db) { return vk::heatRunStep(db, record, true); };
                (void)writer.writeStep(std::move(step));
            }
        }
        if (writer.held() != size_t(laps)) {
            state.SkipWithError("the laps were not held");
            return;
        }
        vk::Database::failWritesTo(file, std::nullopt);
        state.ResumeTiming();
        const auto from = std::chrono::steady_clock::now();
        const vk::Status st = writer.flush();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        state.PauseTiming();
        if (!st.ok() || writer.waiting() || writer.written() != uint64_t(laps)) {
            state.SkipWithError("the held laps were not all written");
            return;
        }
        state.counters["flush_ms"] = seconds * 1000.0;
        state.counters["laps_per_s"] = double(laps) / seconds;
        state.counters["steps"] = double(writer.stepsWritten());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeldLapsFlush)->Args({10000, 40})->Args({10000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
