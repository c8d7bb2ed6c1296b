// Durable single-row inserts into Historial, one transaction per lap: the
// race file in WAL mode with synchronous FULL, each lap committed and on the
// disk before the next (during a race the disk is waited for by the file's
// own thread instead, at the same rate). The files live in VK_BENCH_DIR (default: the
// system's temporary folder) on this machine's disk.
#include "Database.h"
#include "RaceFiles.h"
#include "Recordset.h"
#include "WorkFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct RaceFile {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

RaceFile makeRaceFile(const char* name)
{
    RaceFile f;
    const QString base = qEnvironmentVariable("VK_BENCH_DIR");
    f.dir = base.isEmpty() ? std::make_unique<QTemporaryDir>()
                           : std::make_unique<QTemporaryDir>(base + QStringLiteral("/vkbench-XXXXXX"));
    if (!vk::WorkFolder::setup(f.dir->path()).ok()) return f;
    auto created = vk::RaceFiles(f.dir->path()).createRaceDatabase(QLatin1String(name), vk::RaceTemplate::CarreraVPT);
    if (created.ok()) f.path = created->path;
    return f;
}

// The way the lap decoder writes: AddNew, the fields by name, Update, on the
// data control's recordset over "historial".
void BM_HistorialLapRecordset(benchmark::State& state)
{
    RaceFile file = makeRaceFile("BenchRecordset");
    auto db = vk::Database::open(file.path);
    if (!db.ok()) {
        state.SkipWithError("cannot open the race file");
        return;
    }
    vk::Recordset carrera;
    if (!carrera.open(*db, QStringLiteral("historial")).ok()) {
        state.SkipWithError("cannot open historial");
        return;
    }
    int64_t lap = 0;
    for (auto _ : state) {
        ++lap;
        carrera.AddNew();
        carrera.setField(QStringLiteral("CodiPilot"), int(lap % 8 + 1));
        carrera.setField(QStringLiteral("Vuelta"), qlonglong(lap));
        carrera.setField(QStringLiteral("Carril"), int(lap % 8 + 1));
        carrera.setField(QStringLiteral("Tiempo"), 12345 + int(lap % 1000));
        carrera.setField(QStringLiteral("tiempototal"), qlonglong(lap * 4321));
        carrera.setField(QStringLiteral("Manga"), 1);
        carrera.setField(QStringLiteral("CambioCarril"), 0);
        if (!carrera.Update().ok()) {
            state.SkipWithError("update failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["laps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HistorialLapRecordset)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// The same row as one bound INSERT statement on the connection.
void BM_HistorialLapStatement(benchmark::State& state)
{
    RaceFile file = makeRaceFile("BenchStatement");
    auto db = vk::Database::open(file.path);
    if (!db.ok()) {
        state.SkipWithError("cannot open the race file");
        return;
    }
    const QString sql = QStringLiteral(
        "INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, CambioCarril) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    int64_t lap = 0;
    for (auto _ : state) {
        ++lap;
        const vk::Status s = (*db)->exec(sql, {int(lap % 8 + 1), qlonglong(lap), int(lap % 8 + 1), 12345 + int(lap % 1000),
                                               qlonglong(lap * 4321), 1, 0});
        if (!s.ok()) {
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["laps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HistorialLapStatement)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

}  // namespace
