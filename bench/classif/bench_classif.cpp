// The live classification of a 24-hour endurance race of 40 teams on 8 lanes
// (5 heats a pass, two passes, 8 lane segments a heat), with its lap table
// holding 10,000 to 1,000,000 laps. The race stands in the last segment of
// its last heat.
//   BM_TallyLoad    the race's counts built from its lap table, as a heat's
//                   load builds them (once per heat)
//   BM_CarregaGen   the whole recomputation for the current segment, from
//                   the counts
//   BM_Timer4       one refresh after one lap (tables, panels, the summary's
//                   changed rows written)
// Race files are built once per size in a temporary folder.
#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "LiveClassification.h"
#include "RaceFiles.h"
#include "RaceHeat.h"
#include "RaceSession.h"
#include "TeamSummary.h"
#include "WorkFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

using namespace vk;

namespace {

// Times the live classification on a synthetic race held in memory and in a race file. Each size
// has one Race, built on first use by race() and shared by the three benchmarks, so the tables and
// running clock that BM_Timer4 changes carry over to its later calls. The constructor has to go in
// order: bind the file, lay out the plan, fill the laps, begin the run, load the counts, then
// build the summary and the classification on top of them. These sizes depend on each other:
// kTeams must equal kHeatsPerPass * kLanes (5 * 8 = 40), or the plan and the filled laps would
// name different teams.
constexpr int kLanes = 8, kTeams = 40, kHeatsPerPass = 5, kPasses = 2, kSegments = 8;
constexpr int kHeats = kHeatsPerPass * kPasses;

// The overrides do nothing, so a refresh pays for the calls but not for any drawing. Only the
// first kLanes entries of dorsal are filled; BM_Timer4 uses them to get from a seat to a team
// code.
struct Panels : ClassificationPanels {
    int64_t dorsal[40] = {};  // the seat numbers the bench gave each panel
    void setVueltas(int, int64_t) override {}
    void setPosicion(int, int) override {}
    void Ordena() override {}
};

// Member order matters, since destruction runs in reverse: lc goes before the panels, summary,
// session and app it was given, and dir goes last, so the folder outlives everything that uses the
// race file.
struct Race {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Arvendo app{dialogs, clock};
    RaceSession session;
    std::unique_ptr<TeamSummary> summary;
    Panels panels;
    std::unique_ptr<LiveClassification> lc;
    // Running total time in steps of thousands, advanced by fill() and then by BM_Timer4, so a new
    // lap is later than the stored ones. It needs 64 bits: a million laps of about 5,500 each come
    // to some 5.5 billion.
    int64_t tick = 0;
    int lapsPerGroup = 0;

    explicit Race(int rows)
    {
        app.DirInicial = dir.path();
        app.Idioma = Arvendo::Castellano;
        if (!WorkFolder::setup(dir.path()).ok()) qFatal("work folder");
        auto made = RaceFiles(dir.path()).createRaceDatabase(QStringLiteral("24 Horas"), RaceTemplate::CarreraVET);
        if (!made.ok()) qFatal("race file");
        if (!session.bindRaceFile(made->path).ok()) qFatal("bind");
        session.definition.lanes = kLanes;
        // The plan: one pass of 5 heats of 8 seats.
        session.ArrayMangas.resize(kTeams, mangas::race::Columns);
        for (int r = 0; r < kTeams; ++r) {
            // Team r = 13 gets heat 2, lane 6 and code 113; fill() derives the same codes from
            // heat and seat.
            session.ArrayMangas.set(r, mangas::race::Heat, r / kLanes + 1);
            session.ArrayMangas.set(r, mangas::race::Lane, r % kLanes + 1);
            session.ArrayMangas.set(r, mangas::race::Codi, 100 + r);
            session.ArrayMangas.set(r, mangas::race::Nom, QStringLiteral("Equipo"));
            session.ArrayMangas.set(r, mangas::race::Cognoms, QStringLiteral("Numero %1").arg(r));
        }
        // The laps must be in Historial before the tally is loaded below, because the counts come
        // from that table.
        fill(rows);
        RunDefinition race;
        race.kind = RunDefinition::Kind::Race;
        race.lanes = kLanes;
        race.passes = kPasses;
        ActiveRun& run = session.beginRun(race);
        run.goToHeat(kHeats);
        // Segments count from 0 and heats from 1, so this is segment 7 of heat 10.
        run.toSegment(kSegments - 1);
        // The race's counts, as the heat's load builds them.
        if (!raceHeatOf(session)->tally.load(**session.Carrera->openDatabase(), kHeats).ok()) qFatal("tally");
        summary = std::make_unique<TeamSummary>(session);
        Database& db = **session.Carrera->openDatabase();
        (void)db.exec(QStringLiteral("UPDATE Config SET mangaactual = ?"), {kHeats});
        if (!summary->ResumInicia().ok()) qFatal("summary");
        // ArrayGeneral as the heat preparation leaves it.
        Table2D& g = session.ArrayGeneral;
        g.resize(kTeams, gen::Columns);
        for (int r = 0; r < kTeams; ++r) {
            g.set(r, gen::Name, session.ArrayMangas.text(r, mangas::race::Cognoms) + QStringLiteral(",Equipo (%1)").arg(100 + r));
            g.set(r, gen::Entry, r + 1);
            g.set(r, gen::Code, 100 + r);
        }
        // The running heat's seats, in lane order.
        const int first = (kHeats - 1) % kHeatsPerPass * kLanes;
        session.ArrayClas.resize(kLanes, clas::Columns);
        session.ArrayEntre.resize(entre::race::seatRow(kLanes), entre::race::columns(kLanes));
        for (int s = 0; s < kLanes; ++s) {
            // For heat 10, first is 9 % 5 * 8 = 32, so the seats hold codes 132 to 139.
            panels.dorsal[s] = 100 + first + s;
            session.ArrayClas.set(s, clas::Seat, s);
            session.ArrayClas.set(s, clas::Lane, s + 1);
        }
        lc = std::make_unique<LiveClassification>(app, session, *summary);
        lc->setLanePanels(&panels);
    }

    void fill(int rows)
    {
        Database& db = **session.Carrera->openDatabase();
        // There are 10 * 8 * 8 = 640 groups of heat, lane and segment, and the division rounds
        // down: 10,000 rows give 15 laps a group, 9,600 in all. Sizes under 640 still get one lap
        // a group.
        lapsPerGroup = std::max(1, rows / (kHeats * kLanes * kSegments));
        // The fixed seed gives the same laps on every run, so timings can be compared.
        std::mt19937 rng(7);
        // One transaction covers all the inserts, which spares a commit per lap. The first failed
        // insert ends the filling and stops the program below.
        const Status s = db.transaction([&]() -> Status {
            for (int h = 1; h <= kHeats; ++h) {
                // Both passes seat the same teams: heats 1 and 6 each give first = 0, codes 100 to
                // 107.
                const int first = (h - 1) % kHeatsPerPass * kLanes;
                for (int k = 0; k < kSegments; ++k)
                    for (int seat = 0; seat < kLanes; ++seat) {
                        // Seats move up one lane per segment and wrap round: seat 3 in segment 6
                        // is on lane 9 % 8 + 1 = 2. Over the 8 segments each seat runs on each
                        // lane once.
                        const int lane = (seat + k) % kLanes + 1;
                        for (int v = 1; v <= lapsPerGroup; ++v) {
                            tick += 4000 + int(rng() % 3000);
                            const int64_t t = v == 1 ? 9999999 : 4000 + int(rng() % 3000);
                            if (Status e = db.exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, "
                                                                  "CambioCarril, Vuelta, Tiempo, tiempototal) VALUES "
                                                                  "(?, ?, ?, ?, ?, ?, ?, ?)"),
                                                   {100 + first + seat, 1, lane, h, k, v, qint64(t), qint64(tick)});
                                !e.ok())
                                return e;
                        }
                    }
            }
            // A few corrections by hand.
            for (int i = 0; i < 20; ++i)
                if (Status e = db.exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, "
                                                      "Vuelta, Tiempo) VALUES (?, 1, 1, 0, ?, 9999999)"),
                                       {100 + i, i % 3 == 0 ? -1 : 0});
                    !e.ok())
                    return e;
            return {};
        });
        if (!s.ok()) qFatal("fill: %s", qPrintable(s.error().description));
    }
};

// Released before the application object (the files' connections need it).
std::map<int, std::unique_ptr<Race>> races;

Race& race(int rows)
{
    // A new size leaves an empty pointer here, and the Race is then built before the caller's
    // timed loop starts.
    auto& r = races[rows];
    if (!r) r = std::make_unique<Race>(rows);
    return *r;
}

void BM_TallyLoad(benchmark::State& state)
{
    Race& r = race(int(state.range(0)));
    Database& db = **r.session.Carrera->openDatabase();
    // A local tally takes the counts, leaving the one loaded for the session untouched.
    HeatTally tally;
    for (auto _ : state) {
        const Status s = tally.load(db, kHeats);
        if (!s.ok()) state.SkipWithError(qPrintable(s.error().description));
    }
    // This reports the size asked for; the table holds slightly different numbers, such as 9,600
    // laps plus 20 corrections for 10,000.
    state.counters["laps"] = double(state.range(0));
}

void BM_CarregaGen(benchmark::State& state)
{
    Race& r = race(int(state.range(0)));
    for (auto _ : state) {
        const Status s = r.lc->recompute(kSegments - 1);
        if (!s.ok()) state.SkipWithError(qPrintable(s.error().description));
    }
    state.counters["laps"] = double(state.range(0));
}

void BM_Timer4(benchmark::State& state)
{
    Race& r = race(int(state.range(0)));
    // One recomputation outside the timing brings the tables up to date before laps are added to
    // them.
    if (!r.lc->recompute(kSegments - 1).ok()) state.SkipWithError("recompute");
    Table2D& g = r.session.ArrayGeneral;
    Table2D& clas = r.session.ArrayClas;
    std::mt19937 rng(3);
    for (auto _ : state) {
        state.PauseTiming();
        // One lap on a lane of the running heat, as the lap decoder records it.
        const int lane = int(rng() % kLanes) + 1;
        const int seat = clas.integer(lane - 1, clas::Seat);
        // The row is looked up by team code on each lap instead of being assumed from the seat.
        // With the seats as first laid out, lane 3 leads to seat 2 and code 134.
        const int row = g.find(0, gen::Code, qint64(r.panels.dorsal[seat]), Table2D::Compare::Long);
        r.tick += 5000;
        clas.set(lane - 1, clas::Laps, qint64(clas.number(lane - 1, clas::Laps) + 1));
        clas.set(lane - 1, clas::TimeKey, qint64(r.tick));
        clas.set(lane - 1, clas::SegmentLaps, qint64(clas.number(lane - 1, clas::SegmentLaps) + 1));
        g.set(row, gen::Passed, QStringLiteral("x"));
        // The lap is added to the race, segment and total counts here and to the lane's counts
        // above, so both tables stay in step.
        g.set(row, gen::Laps, qint64(g.number(row, gen::Laps) + 1));
        g.set(row, gen::RaceLaps, qint64(g.number(row, gen::RaceLaps) + 1));
        g.set(row, gen::SegmentLaps, qint64(g.number(row, gen::SegmentLaps) + 1));
        g.set(row, gen::Lane, lane);
        // Adding 100 keeps three digits after the point, giving 5.100 to 5.899.
        g.set(row, gen::LastLap, QStringLiteral("5.%1").arg(100 + int(rng() % 800)));
        g.set(row, gen::LastPass, qint64(r.tick));
        r.app.run.ClasificacionCambiada = true;
        state.ResumeTiming();
        r.lc->Timer4_Timer();
    }
    // The timer call's outcome is not looked at in the loop, so a failure is noticed here by the
    // dialogs it has shown.
    if (!r.dialogs->shown().isEmpty()) state.SkipWithError("a refresh failed");
}

}  // namespace

// Each Arg reaches the benchmark as state.range(0). Real time is used so that waiting on the file
// counts as well as CPU work.
BENCHMARK(BM_TallyLoad)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CarregaGen)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Timer4)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a global, the map would otherwise be destroyed after main returns, when app is already
    // gone.
    races.clear();
    return 0;
}
