// One lap reaching the 40 interface panels: each lap update writes Vueltas,
// Tiempo (with best-lap tracking) and calls Add and lights the flash, as the
// 40-panel screen does on every pass. The panels come from the real library,
// found by class identifier. Reported per lap update; the "LateBound" case
// goes through the dispatch identifiers as the screen does, the "Painted" case
// also lets the screen repaint after every 40 updates and counts that time too.
#include "LanePanel.h"
#include "PanelLibraries.h"
#include "PanelRules.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace vk::panels;

namespace {

struct Screen {
    QWidget window;
    std::vector<LanePanel*> panels;
    const PanelClass* cls = nullptr;
};

Screen& screen()
{
    static PanelLibraries libs(QStringLiteral(VELKOR_BENCH_PLUGIN_DIR));
    static std::unique_ptr<Screen> s;
    if (s) return *s;
    auto c = libs.find(vandrelControl());
    if (!c.ok()) qFatal("%s", qPrintable(c.error().description));
    s = std::make_unique<Screen>();
    s->cls = *c;
    s->window.resize(twips(19260), twips(10800));
    for (int i = 0; i < 40; ++i) {
        LanePanel* p = (*c)->create(&s->window);
        p->setGeometry(twips(60 + 3840 * (i / 8)), twips(540 + 1260 * (i % 8)), twips(3735), twips(1275));
        p->write("Carril", i + 1);
        p->write("Nombre", QStringLiteral("Pilot %1").arg(i + 1));
        s->panels.push_back(p);
    }
    s->window.show();
    QApplication::processEvents();
    return *s;
}

void lapUpdate(LanePanel& p, int lap, int32_t time)
{
    p.write(QStringLiteral("Vueltas"), lap);
    p.write(QStringLiteral("Tiempo"), time);
    p.Add(time);
    p.write(QStringLiteral("Activado"), true);
}

void BM_LapUpdate(benchmark::State& state)
{
    Screen& s = screen();
    int lap = 0;
    for (auto _ : state) {
        for (LanePanel* p : s.panels) lapUpdate(*p, lap, 4000 + (lap * 37) % 1500);
        ++lap;
    }
    state.SetItemsProcessed(state.iterations() * 40);
    state.counters["us_per_lap"] =
        benchmark::Counter(double(state.iterations()) * 40, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LapUpdate)->Unit(benchmark::kMicrosecond);

// The same lap through the dispatch identifiers of the library's member
// table, as the 40-panel screen reaches its panels.
void BM_LapUpdateLateBound(benchmark::State& state)
{
    Screen& s = screen();
    const PanelClass& c = *s.cls;
    const uint32_t vueltas = c.member(QStringLiteral("Vueltas"))->dispId;
    const uint32_t tiempo = c.member(QStringLiteral("Tiempo"))->dispId;
    const uint32_t activado = c.member(QStringLiteral("Activado"))->dispId;
    const uint32_t add = c.member(QStringLiteral("Add"))->dispId;
    int lap = 0;
    for (auto _ : state) {
        for (LanePanel* p : s.panels) {
            int32_t time = 4000 + (lap * 37) % 1500;
            c.write(*p, vueltas, lap);
            c.write(*p, tiempo, time);
            c.call(*p, add, &time);
            c.write(*p, activado, true);
        }
        ++lap;
    }
    state.SetItemsProcessed(state.iterations() * 40);
    state.counters["us_per_lap"] =
        benchmark::Counter(double(state.iterations()) * 40, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LapUpdateLateBound)->Unit(benchmark::kMicrosecond);

void BM_LapUpdatePainted(benchmark::State& state)
{
    Screen& s = screen();
    int lap = 0;
    for (auto _ : state) {
        for (LanePanel* p : s.panels) lapUpdate(*p, lap, 4000 + (lap * 37) % 1500);
        QApplication::processEvents();
        ++lap;
    }
    state.SetItemsProcessed(state.iterations() * 40);
    state.counters["us_per_lap"] =
        benchmark::Counter(double(state.iterations()) * 40, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LapUpdatePainted)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
