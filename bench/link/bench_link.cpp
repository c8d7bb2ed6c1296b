// Decoding throughput of a long capture: a heat of 8 lanes and 6000 laps a
// lane (about 48000 frames, 1 MB), decoded by the frame assembly alone, by
// the decoder's stages, and by the link's decoder tick with dispatch to a
// race run object. Frames per second are reported as items_per_second.
#include "Arvendo.h"
#include "HeatScript.h"
#include "LapCounterLink.h"
#include "RaceSession.h"

#include <benchmark/benchmark.h>

using namespace vk;
using namespace vk::link;

namespace {

// The benchmarks replay this stored stream. The frame count divides the work into items, so
// throughput is per built item however many bytes the stream holds.
struct Capture {
    std::vector<uint8_t> bytes;
    int64_t frames = 0;
};

// Builds the heat once per garbage level and keeps it, so a benchmark entered again with the same
// argument reuses the stream. The returned reference stays valid because later insertions into a
// std::map do not move its existing elements.
const Capture& capture(int garbage)
{
    static std::map<int, Capture> cache;
    auto it = cache.find(garbage);
    if (it != cache.end()) return it->second;
    sim::HeatOptions o;
    o.model = 3;
    o.lanes = 8;
    o.laps = 6000;
    o.lapMs = 4321;
    const auto items = sim::buildHeat(o);
    const QByteArray s = sim::heatStream(items, {garbage, 7, false});
    Capture c;
    c.bytes.assign(s.begin(), s.end());
    // Counted from the built items, not from what a decoder accepts: 8 lanes of 6000 laps already
    // give 48000 laps, and the phase frames come on top.
    c.frames = static_cast<int64_t>(items.size());
    return cache.emplace(garbage, std::move(c)).first->second;
}

class CountingHost : public DecoderHost {
public:
    bool modelIdentified() const override { return identified; }
    void setModelIdentified(bool b) override { identified = b; }
    QString configuredModel() const override { return model; }
    void modelMismatch(uint8_t) override {}
    bool abortGateClosed() const override { return false; }
    void phase(const PhaseEvent&) override { ++phases; }
    // Must agree with the 8 lanes the capture is built with.
    std::optional<double> laneCount() const override { return 8.0; }
    void lap(const LapEvent& e) override
    {
        ++laps;
        // Reads the decoded fields into a running total, so the work of producing them has a
        // visible result. Lane 3, lap 10, time 4321 adds 4334.
        sum += e.lane + e.lapNumber() + e.timeValue();
    }
    bool identified = false;
    QString model = QStringLiteral("Korvat 300");
    int64_t phases = 0, laps = 0, sum = 0;
};

// Phases and laps share one counter here, unlike in CountingHost, so events/run and laps/run are
// not directly comparable.
class CountingScreen : public RunObject {
public:
    Status onPhase(const PhaseEvent&) override
    {
        ++events;
        return {};
    }
    Status onLap(const LapEvent& e) override
    {
        ++events;
        sum += e.lane + e.lapNumber() + e.timeValue();
        return {};
    }
    int64_t events = 0, sum = 0;
};

void BM_FrameAssembly(benchmark::State& state)
{
    const Capture& c = capture(static_cast<int>(state.range(0)));
    int64_t accepted = 0;
    for (auto _ : state) {
        // A new assembler and read position per iteration make each pass start at the first byte
        // with no state left from the one before.
        FrameAssembler a;
        int64_t read = 0;
        a.run(c.bytes.data(), read, static_cast<int64_t>(c.bytes.size()) - 1, [&](const FrameBytes&) {
            ++accepted;
            return true;
        });
        benchmark::DoNotOptimize(accepted);
    }
    state.SetItemsProcessed(state.iterations() * c.frames);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(c.bytes.size()));
    // The counter runs across all iterations, so the division gives the mean of one pass.
    state.counters["accepted/run"] = static_cast<double>(accepted) / static_cast<double>(state.iterations());
}

void BM_DecoderStages(benchmark::State& state)
{
    const Capture& c = capture(static_cast<int>(state.range(0)));
    CountingHost host;
    for (auto _ : state) {
        EventDecoder d;
        // The host outlives the decoder, and a flag left set by the previous pass would let this
        // one start as already identified.
        host.identified = false;
        int64_t read = 0;
        d.tick(c.bytes.data(), read, static_cast<int64_t>(c.bytes.size()) - 1, host);
        benchmark::DoNotOptimize(host.sum);
    }
    state.SetItemsProcessed(state.iterations() * c.frames);
    state.counters["laps/run"] = static_cast<double>(host.laps) / static_cast<double>(state.iterations());
}

void BM_LinkDecoderTick(benchmark::State& state)
{
    const Capture& c = capture(0);
    const QByteArray bytes(reinterpret_cast<const char*>(c.bytes.data()), static_cast<qsizetype>(c.bytes.size()));
    Arvendo app(std::make_shared<ScriptedDialogs>(), std::make_shared<ManualClock>());
    app.Idioma = 1;
    CountingScreen screen;
    RaceSession session;
    RunDefinition race;
    race.kind = RunDefinition::Kind::Race;
    session.beginRun(race);
    for (auto _ : state) {
        // Building the link, configuring it and filling its buffer stay off the clock. The bytes
        // must be stored before the tick, which has nothing to decode otherwise.
        state.PauseTiming();
        auto link = std::make_unique<LapCounterLink>(app);
        link->setSession(&session);
        link->registerRun(RunKind::RaceHeat, &screen);
        link->setConfiguredModelIndex(1);
        link->setRaceLaneCountText(QStringLiteral("8"));
        link->startRun();
        link->storeBytes(bytes);
        state.ResumeTiming();
        link->Timer2_Timer();
        benchmark::DoNotOptimize(screen.sum);
    }
    state.SetItemsProcessed(state.iterations() * c.frames);
    state.counters["events/run"] = static_cast<double>(screen.events) / static_cast<double>(state.iterations());
}

}  // namespace

// The argument reaches capture() as the garbage level: 0 for a stream without it, 9 for a
// disturbed one. The link benchmark takes no argument and uses level 0.
BENCHMARK(BM_FrameAssembly)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecoderStages)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkDecoderTick)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
