// One race lap from its bytes in BufferCom to a committed Historial row and
// updated tables, for a heat of 40 seats: the decoder tick with the frame,
// the race heat run object (tables, texts, lap row) and the per-team
// summary row. The race file is a program-made race file with its
// durable settings; it lives in VK_BENCH_DIR (default: the system's
// temporary folder). Reported: the laps' median, 99th percentile and
// slowest time in ms; the goal is p99 at most 5 ms.
#include "Arvendo.h"
#include "DataControl.h"
#include "FrameBuilder.h"
#include "HistorialWriter.h"
#include "../common/FortySeatHeat.h"
#include "LapCounterLink.h"
#include "HeatTally.h"
#include "RaceHeatRun.h"
#include "RaceLapSteps.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "Schema.h"
#include "TeamSummary.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace vk;
using namespace vk::link;

namespace {

constexpr int kSeats = 40;

void BM_RaceLap(benchmark::State& state)
{
    const int laps = int(state.range(0));
    const QString base = qEnvironmentVariable("VK_BENCH_DIR");
    QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/vklap-XXXXXX")
                                     : base + QStringLiteral("/vklap-XXXXXX"));
    const QString file = dir.path() + QStringLiteral("/Copa.mdb");
    if (!schema::createFile(schema::carreraVPT(), file).ok()) {
        state.SkipWithError("cannot create the race file");
        return;
    }
    auto clock = std::make_shared<ManualClock>();
    Arvendo app(std::make_shared<ScriptedDialogs>(), clock);
    app.Idioma = 1;
    app.DirInicial = dir.path();
    RaceSession session;
    if (!session.bindRaceFile(file).ok()) {
        state.SkipWithError("cannot open the race file");
        return;
    }
    RaceTables tables(session.ArrayEntre, session.ArrayClas);
    bench::layOutHeat(session, tables, kSeats);
    TeamSummary summary(session);
    (void)summary.ResumInicia();
    HistorialWriter writer(session.Carrera);
    HeatTally tally;
    RaceHeatRun run(app, session, tables, tally, writer);
    RaceLapSummary team(app, session, tables, summary, {});
    if (!qEnvironmentVariableIsSet("VK_NO_SUMMARY")) run.addObserver(&team);
    LapCounterLink link(app);
    link.setSession(&session);
    link.registerRun(RunKind::RaceHeat, &run);
    link.setConfiguredModelIndex(0);
    link.setRaceLaneCountText(QString::number(kSeats));
    link.startRun();

    // The frames: each seat's laps in turn, 2 s and a few ms each.
    const std::vector<QByteArray> frames = bench::lapFrames(laps, kSeats);
    std::vector<double> ms;
    ms.reserve(size_t(laps));
    for (auto _ : state) {
        for (const QByteArray& frame : frames) {
            clock->advance(50);
            const auto a = std::chrono::steady_clock::now();
            link.storeBytes(frame);
            link.Timer2_Timer();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double f) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(f * double(ms.size())))]; };
    state.counters["laps"] = double(ms.size());
    state.counters["rows"] = double(writer.written());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
    state.counters["p99_ok"] = at(0.99) <= 5.0 ? 1 : 0;
    if (writer.written() != uint64_t(ms.size())) state.SkipWithError("laps missing in Historial");
    session.releaseRaceFile();
}

}  // namespace

BENCHMARK(BM_RaceLap)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
