#include "RaceFileKit.h"
#include "Schema.h"
#include "Table2DModel.h"
#include "TeamSummary.h"
#include "TestRun.h"

#include <QBrush>
#include <QColor>

// This file's own names, apart from those of the files compiled with it.
namespace classification_test {

using namespace vk;
using vk::test::FakePanels;
using vk::test::RaceFile;
using vk::test::Seat;

namespace {

// A race of teams on 4 lanes: heat 1 holds 10, 20, 30, 40; heat 2 holds 50.
struct Classified : RaceFile {
    TeamSummary summary{s};
    FakePanels panels;
    LiveClassification lc{t.app, s, summary};
    vk::test::RefreshTimer refresh{t, lc};
    explicit Classified(std::vector<Seat> seats = {{1, 10, "Ana", "Roca"}, {1, 20, "Bea", "Pi"},
                                                   {1, 30, "Ciro", "Lago"}, {1, 40, "Dani", "Mar"},
                                                   {2, 50, "Eva", "Sol"}, {2, 0, "", ""},
                                                   {2, 0, "", ""}, {2, 0, "", ""}})
    {
        plan(seats, 4);
        vk::test::liveFacts(s).MangaEnCurso = 1;
        vk::test::liveFacts(s).NumRepeticiones = 1;
        EXPECT_TRUE(db().exec(QStringLiteral("UPDATE Config SET mangaactual = 1")).ok());
        EXPECT_TRUE(summary.ResumInicia().ok());
        lc.setLanePanels(&panels);
    }
    std::vector<int> generalOrder() const
    {
        std::vector<int> codes;
        for (int r = 0; r < s.ArrayGeneral.rowCount(); ++r) codes.push_back(s.ArrayGeneral.integer(r, gen::Code));
        return codes;
    }
    std::vector<int> totalOrder() const
    {
        std::vector<int> codes;
        for (int r = 0; r < s.ArrayTotal.rowCount(); ++r) codes.push_back(s.ArrayTotal.integer(r, tot::Code));
        return codes;
    }
    qint64 resum(const char* field, int code)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Resum WHERE CodiEquip = ?").arg(field), {code})->toLongLong();
    }
};

}  // namespace

TEST(CarregaGen, RanksByLapsThenEarlierPassThenEntryOrder)
{
    Classified c;
    // 30 leads with 5 laps; 10 and 40 have 3 laps, 40 crossed earlier; 20
    // and 50 have none (entry order: 20 before 50).
    c.laps(30, 3, 1, 0, 5, 1000);
    c.laps(10, 1, 1, 0, 3, 2000);
    c.laps(40, 4, 1, 0, 3, 500);
    c.lc.CarregaGen(0);
    EXPECT_TRUE(c.t.dialogs->shown().isEmpty());

    EXPECT_EQ(c.generalOrder(), (std::vector<int>{30, 40, 10, 20, 50}));
    struct Expect { int code; int pos; qint64 laps, ahead, leader; };
    for (const Expect& e : std::vector<Expect>{{30, 1, 5, 0, 0}, {40, 2, 3, 2, 2}, {10, 3, 3, 0, 2},
                                               {20, 4, 0, 3, 5}, {50, 5, 0, 0, 5}}) {
        EXPECT_EQ(c.num(e.code, gen::Pos), e.pos) << e.code;
        EXPECT_EQ(c.num(e.code, gen::Laps), e.laps) << e.code;
        EXPECT_EQ(c.num(e.code, gen::Ahead), e.ahead) << e.code;
        EXPECT_EQ(c.num(e.code, gen::Leader), e.leader) << e.code;
        EXPECT_EQ(c.num(e.code, gen::RaceLaps), e.laps) << e.code;
        // The bases keep the laps as the recomputation counted them.
        EXPECT_EQ(c.num(e.code, gen::LapsBase), e.laps) << e.code;
        EXPECT_EQ(c.num(e.code, gen::RaceLapsBase), e.laps) << e.code;
    }
    EXPECT_EQ(c.num(30, gen::LastPass), 1000 + 5 * 10000);
    EXPECT_EQ(c.cell(30, gen::BestLap), "10.000");
    EXPECT_EQ(c.num(30, gen::RaceBest), 10000);
    EXPECT_EQ(c.totalOrder(), (std::vector<int>{30, 40, 10, 20, 50}));
    EXPECT_EQ(c.s.ArrayTotal.integer(1, tot::Pos), 2);

    // In-heat panel positions follow the total order; 50 is not in the heat.
    EXPECT_EQ(c.panels.panels[2].posicion, 1);
    EXPECT_EQ(c.panels.panels[3].posicion, 2);
    EXPECT_EQ(c.panels.panels[0].posicion, 3);
    EXPECT_EQ(c.panels.panels[1].posicion, 4);
    EXPECT_EQ(c.panels.panels[2].vueltas, 5);
    EXPECT_EQ(c.panels.ordena, 1);

    // The summary: positions of the pass and of the total, heat positions.
    EXPECT_EQ(c.resum("VoltesTotals", 30), 5);
    EXPECT_EQ(c.resum("ClasParcial", 40), 2);
    EXPECT_EQ(c.resum("ClasTotal", 10), 3);
    EXPECT_EQ(c.resum("ClasManiga", 20), 4);
    EXPECT_EQ(c.resum("ClasManiga", 50), 0);
    EXPECT_EQ(c.resum("TempsRecordCursa", 30), 10000);
    EXPECT_EQ(c.resum("EnManiga", 30), -1);
}

TEST(CarregaGen, EqualLapsAndPassesFallBackToEntryOrderAndNoLapsSetNoPanelPosition)
{
    Classified c;
    c.lc.CarregaGen(0);
    // No lap: entry order, every gap 0, no panel position, the summary numbered.
    EXPECT_EQ(c.generalOrder(), (std::vector<int>{10, 20, 30, 40, 50}));
    for (int code : {10, 20, 30, 40, 50}) {
        EXPECT_EQ(c.num(code, gen::Ahead), 0);
        EXPECT_EQ(c.num(code, gen::Leader), 0);
        EXPECT_EQ(c.cell(code, gen::LastPass), "");
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.panels.panels[size_t(i)].posicion, 0);
    EXPECT_EQ(c.resum("ClasParcial", 30), 3);
    EXPECT_EQ(c.resum("VoltesTotals", 30), 0);

    // Same laps, same tick: entry order decides.
    c.lap(40, 4, 1, 0, 1, 9999999, 7000);
    c.lap(20, 2, 1, 0, 1, 9999999, 7000);
    c.lc.CarregaGen(0);
    EXPECT_EQ(c.generalOrder(), (std::vector<int>{20, 40, 10, 30, 50}));
    // As soon as the heat's first competitor in total order has a lap, every
    // competitor of the heat gets a panel position.
    EXPECT_EQ(c.panels.panels[1].posicion, 1);
    EXPECT_EQ(c.panels.panels[3].posicion, 2);
    EXPECT_EQ(c.panels.panels[0].posicion, 3);
    EXPECT_EQ(c.panels.panels[2].posicion, 4);
    // Laps without a time show no best lap; the race best stays "none".
    EXPECT_EQ(c.cell(20, gen::BestLap), "");
    EXPECT_EQ(c.num(20, gen::RaceBest), 9999999);
}

TEST(CarregaGen, SegmentsUpToTheGivenOneAndTheWholeRace)
{
    Classified c;
    // Team 10: 4 laps in segment 0 on lane 1, 3 in segment 1 on lane 2 (best 9.5 s).
    c.laps(10, 1, 1, 0, 4, 0);
    c.laps(10, 2, 1, 1, 3, 100000, 9500);
    // Team 20: 6 laps in segment 0, none in segment 1.
    c.laps(20, 2, 1, 0, 6, 0);
    c.lc.CarregaGen(1);
    EXPECT_EQ(c.num(10, gen::Laps), 7);
    EXPECT_EQ(c.num(10, gen::SegmentLaps), 3);
    EXPECT_EQ(c.cell(10, gen::BestLap), "09.500");  // as the lap counter writes it
    EXPECT_EQ(c.num(10, gen::LastPass), 130000);
    EXPECT_EQ(c.num(20, gen::Laps), 6);
    EXPECT_EQ(c.num(20, gen::SegmentLaps), 0);
    EXPECT_EQ(c.cell(20, gen::BestLap), "10.000");  // his fastest of the race, from segment 0
    EXPECT_EQ(c.num(10, gen::RaceBest), 9500);
    EXPECT_EQ(c.generalOrder().front(), 10);

    // Up to segment 0 only: team 20 leads; the whole race still counts 7.
    c.lc.CarregaGen(0);
    EXPECT_EQ(c.num(10, gen::Laps), 4);
    EXPECT_EQ(c.num(10, gen::RaceLaps), 7);
    EXPECT_EQ(c.generalOrder().front(), 20);

    // A negative segment reads nothing: the reset values, entry order.
    c.lc.CarregaGen(-1);
    EXPECT_EQ(c.num(10, gen::Laps), 0);
    EXPECT_EQ(c.num(10, gen::RaceLaps), 0);
    EXPECT_EQ(c.num(10, gen::RaceBest), 9999999);
    // The latest passes are kept: no pass first, then 10 (passed before 20).
    EXPECT_EQ(c.generalOrder(), (std::vector<int>{30, 40, 50, 10, 20}));
    EXPECT_EQ(c.resum("VoltesTotals", 10), 0);
}

// After the rotation's last lane change the heat rests at -1 with the seats
// on its last segment's lanes. A recomputation asked for the running
// segment then (a heat launched again at its rest, "Repetir Manga"
// answered No) counts every segment of the heat, as each lap counts them;
// one asked for another segment counts that one.
TEST(CarregaGen, TheRunningSegmentAtTheRotationsRestCountsItsLastSegment)
{
    Classified c;
    // Team 10: 4 laps in segment 0 on lane 1, 2 in segment 3 on lane 4, one
    // added by hand there; team 20: 3 laps in segment 2.
    c.laps(10, 1, 1, 0, 4, 0);
    c.laps(10, 4, 1, 3, 2, 100000);
    c.lap(10, 4, 1, 3, 0, 9999999, QVariant());
    c.laps(20, 3, 1, 2, 3, 0);
    vk::test::liveFacts(c.s).CambioCarrilEnCurso = -1;
    c.lc.CarregaGen(-1);
    EXPECT_EQ(c.num(10, gen::Laps), 7);
    EXPECT_EQ(c.num(10, gen::SegmentLaps), 3);
    EXPECT_EQ(c.num(10, gen::RaceLaps), 7);
    EXPECT_EQ(c.num(10, gen::Added), 1);
    EXPECT_EQ(c.num(20, gen::Laps), 3);
    EXPECT_EQ(c.generalOrder().front(), 10);
    EXPECT_EQ(c.resum("VoltesTotals", 10), 7);
    EXPECT_EQ(c.resum("VoltesTotals", 20), 3);

    // The segment before the running one reads what it holds.
    vk::test::liveFacts(c.s).CambioCarrilEnCurso = 3;
    c.lc.CarregaGen(2);
    EXPECT_EQ(c.num(10, gen::Laps), 4);
    EXPECT_EQ(c.num(20, gen::Laps), 3);
}

// "V. Rápida" is the competitor's fastest real lap of the race, whatever
// lane, segment or heat it came in, shown as the lap counter writes it.
TEST(CarregaGen, FastLapIsTheLowestRealTimeOfTheRace)
{
    Classified c;
    // Lane 1 (segment 0) best 3.022, lane 2 (segment 1) best 3.170.
    c.laps(10, 1, 1, 0, 4, 0, 3022);
    c.laps(10, 2, 1, 1, 4, 100000, 3170);
    c.lc.CarregaGen(1);
    EXPECT_EQ(c.cell(10, gen::BestLap), "03.022");
    EXPECT_EQ(c.num(10, gen::RaceBest), 3022);

    // Segment 0's best 12.34.56.789; segment 1's best in the table below.
    struct Case { qint64 segment1Best; const char* shown; };
    for (const Case& k : std::vector<Case>{{950, "950"},
                                           {12345, "12.345"},
                                           {1234567, "12.34.567"},
                                           {987654321, "12.34.56.789"},   // slower: the earlier one stays
                                           {9999999, "12.34.56.789"}}) {  // no time
        c.clearLaps();
        c.lap(10, 1, 1, 0, 1, 123456789, 1000);
        c.lap(10, 2, 1, 1, 1, k.segment1Best, 2000);
        c.lc.CarregaGen(1);
        EXPECT_EQ(c.cell(10, gen::BestLap), k.shown) << k.segment1Best;
    }

    // A faster lap of another heat counts too.
    c.clearLaps();
    c.laps(10, 1, 1, 0, 3, 0, 5000);
    c.laps(10, 3, 2, 0, 3, 0, 4800);
    c.lc.CarregaGen(0);
    EXPECT_EQ(c.cell(10, gen::BestLap), "04.800");
}

TEST(CarregaGen, HandCorrectionsCountOnceEachAndTheRaceLapsNeverFallBelowZero)
{
    Classified c;
    struct Case { const char* what; std::vector<int> vueltas; qint64 segment, race, added, removed; };
    // Hand rows carry lap 0 (added) or -1 (removed), time 9999999 and no pass time.
    for (const Case& k : std::vector<Case>{{"added alone", {0}, 1, 1, 1, 0},
                                           {"removed alone", {-1}, -1, 0, 0, 1},
                                           {"laps and corrections", {1, 2, 3, 0, 0, -1}, 4, 4, 2, 1},
                                           {"removed twice", {1, -1, -1}, -1, 0, 0, 2}}) {
        c.clearLaps();
        for (int v : k.vueltas)
            c.lap(10, 1, 1, 0, v, 9999999, v > 0 ? QVariant(qint64(v) * 1000) : QVariant());
        c.lc.CarregaGen(0);
        EXPECT_EQ(c.num(10, gen::Laps), k.segment) << k.what;
        EXPECT_EQ(c.num(10, gen::SegmentLaps), k.segment) << k.what;
        EXPECT_EQ(c.num(10, gen::RaceLaps), k.race) << k.what;
        EXPECT_EQ(c.num(10, gen::Added), k.added) << k.what;
        EXPECT_EQ(c.num(10, gen::Removed), k.removed) << k.what;
        EXPECT_EQ(c.resum("TotalBonifi", 10), k.added) << k.what;
        EXPECT_EQ(c.resum("TotalPenalit", 10), k.removed) << k.what;
    }
}

TEST(CarregaGen, RepeatedPassCountsEveryHeatAndShowsTheLaterHeatsInTheSegment)
{
    // One heat of 2 seats per pass, two passes: heat 2 is the second pass.
    Classified c({{1, 10, "Ana", "Roca"}, {1, 20, "Bea", "Pi"}});
    c.plan({{1, 10, "Ana", "Roca"}, {1, 20, "Bea", "Pi"}}, 2);
    vk::test::liveFacts(c.s).NumRepeticiones = 2;
    vk::test::liveFacts(c.s).MangaEnCurso = 2;
    c.laps(10, 1, 1, 0, 5, 0, 12000);
    c.laps(10, 2, 2, 0, 2, 500000, 11000);
    c.laps(20, 2, 1, 0, 6, 0);
    c.lc.CarregaGen(0);
    EXPECT_EQ(c.num(10, gen::Laps), 7);
    EXPECT_EQ(c.num(10, gen::SegmentLaps), 2);
    EXPECT_EQ(c.cell(10, gen::BestLap), "11.000");
    EXPECT_EQ(c.num(10, gen::LastPass), 520000);
    EXPECT_EQ(c.num(20, gen::Laps), 6);
    EXPECT_EQ(c.num(20, gen::SegmentLaps), 0);
    EXPECT_EQ(c.generalOrder(), (std::vector<int>{10, 20}));

    // In the first pass only the competitor's earliest heat counts.
    vk::test::liveFacts(c.s).MangaEnCurso = 1;
    c.lc.CarregaGen(0);
    EXPECT_EQ(c.num(10, gen::Laps), 5);
    EXPECT_EQ(c.num(10, gen::SegmentLaps), 5);
    EXPECT_EQ(c.num(10, gen::RaceLaps), 7);

    // Up to segment 1 in the second pass, where heat 2 has not reached it:
    // both have 10 laps; 20 reached them at 240000, 10 at 520000 (its heat 2
    // pass of segment 0), so 20 ranks first. The latest pass is the latest
    // of every row counted, not the one of the last segment read.
    c.laps(10, 2, 1, 1, 3, 100000);
    c.laps(20, 1, 1, 1, 4, 200000);
    vk::test::liveFacts(c.s).MangaEnCurso = 2;
    c.lc.CarregaGen(1);
    EXPECT_EQ(c.num(10, gen::Laps), 10);
    EXPECT_EQ(c.num(20, gen::Laps), 10);
    EXPECT_EQ(c.num(10, gen::LastPass), 520000);
    EXPECT_EQ(c.num(20, gen::LastPass), 240000);
    EXPECT_EQ(c.generalOrder(), (std::vector<int>{20, 10}));
}

TEST(CarregaGen, LeavesTheLapControlAsItWasAndReportsMissingPanels)
{
    Classified c;
    c.lap(10, 1, 1, 0, 1, 9999999, 100);
    const QString source = c.s.Carrera->RecordSource();
    c.lc.setLanePanels(nullptr);
    c.t.dialogs->answer(mb::OK);
    c.lc.CarregaGen(0);
    ASSERT_EQ(c.t.dialogs->shown().size(), 1);
    EXPECT_TRUE(c.t.dialogs->shown().front().text.contains("lane panels")) << c.t.dialogs->shown().front().text.toStdString();
    // The rest of the work was done all the same.
    EXPECT_EQ(c.num(10, gen::Laps), 1);
    EXPECT_EQ(c.s.Carrera->RecordSource(), source);
    // Laps go on being written through it.
    c.lap(10, 1, 1, 0, 2, 10000, 200);
}

TEST(CarregaGen, QuickRaceLeavesTheSummaryAlone)
{
    Classified c;
    vk::test::refixRun(c.s, [](RunDefinition& d) { d.kind = RunDefinition::Kind::QuickRace; });
    c.laps(10, 1, 1, 0, 3, 0);
    c.lc.CarregaGen(0);
    EXPECT_EQ(c.num(10, gen::Laps), 3);
    EXPECT_EQ(c.resum("VoltesTotals", 10), 0);
    EXPECT_EQ(c.resum("ClasParcial", 10), 0);
}

TEST(Timer4, RefreshRanksTheHeatAndTheRaceFromTheLiveColumns)
{
    Classified c;
    c.lc.CarregaGen(0);
    // The heat's seats in lane order, as the lap decoder keeps them.
    Table2D& clas = c.s.ArrayClas;
    clas.resize(4, clas::Columns);
    c.s.ArrayEntre.resize(entre::race::seatRow(4), entre::race::columns(4));
    const int laps[4] = {10, 12, 10, 3};
    const int ticks[4] = {900, 800, 700, 100};
    for (int lane = 1; lane <= 4; ++lane) {
        clas.set(lane - 1, clas::Seat, lane - 1);
        clas.set(lane - 1, clas::Lane, lane);
        clas.set(lane - 1, clas::Laps, laps[lane - 1]);
        clas.set(lane - 1, clas::TimeKey, ticks[lane - 1]);
    }
    // The live columns as the decoder writes them.
    struct Live { int code, laps, tick; const char* last; bool passed; };
    for (const Live& l : std::vector<Live>{{10, 10, 900, "10.100", true}, {20, 12, 800, "9.900", true},
                                           {30, 10, 700, "10.300", false}, {40, 3, 100, "", false}}) {
        const int r = c.row(l.code);
        c.s.ArrayGeneral.set(r, gen::Laps, l.laps);
        c.s.ArrayGeneral.set(r, gen::SegmentLaps, l.laps);
        c.s.ArrayGeneral.set(r, gen::RaceLaps, l.laps);
        c.s.ArrayGeneral.set(r, gen::LastPass, l.tick);
        if (l.passed) {
            c.s.ArrayGeneral.set(r, gen::Passed, QStringLiteral("x"));
            c.s.ArrayGeneral.set(r, gen::Lane, 1);
            c.s.ArrayGeneral.set(r, gen::LastLap, QString::fromLatin1(l.last));
        }
    }
    c.s.ArrayGeneral.set(c.row(20), gen::BestLap, QStringLiteral("9.900"));

    // Without the flag the tick changes nothing.
    const Table2D before = c.s.ArrayGeneral;
    c.refresh.tick();
    EXPECT_EQ(c.s.ArrayGeneral, before);

    c.t.app.run.ClasificacionCambiada = true;
    c.refresh.tick();
    EXPECT_FALSE(c.t.app.run.ClasificacionCambiada);
    EXPECT_TRUE(c.t.dialogs->shown().isEmpty());

    // Heat positions into the race table; the seats back in lane order.
    EXPECT_EQ(c.s.ArrayEntre.integer(entre::race::lapsRowOf(1), entre::race::Position), 1);  // seat 1: 12 laps
    EXPECT_EQ(c.s.ArrayEntre.integer(entre::race::lapsRowOf(2), entre::race::Position), 2);  // seat 2: 10 laps, earlier
    EXPECT_EQ(c.s.ArrayEntre.integer(entre::race::lapsRowOf(0), entre::race::Position), 3);
    EXPECT_EQ(c.s.ArrayEntre.integer(entre::race::lapsRowOf(3), entre::race::Position), 4);
    for (int lane = 1; lane <= 4; ++lane) EXPECT_EQ(clas.integer(lane - 1, clas::Lane), lane);

    // The gaps of 12, 10 and 10 laps: 0/0, 2/2, 0/2.
    EXPECT_EQ(c.generalOrder(), (std::vector<int>{20, 30, 10, 40, 50}));
    struct Gap { int code; qint64 ahead, leader; };
    for (const Gap& g : std::vector<Gap>{{20, 0, 0}, {30, 2, 2}, {10, 0, 2}, {40, 7, 9}})
        EXPECT_EQ(std::make_pair(c.num(g.code, gen::Ahead), c.num(g.code, gen::Leader)),
                  std::make_pair(g.ahead, g.leader)) << g.code;
    EXPECT_EQ(c.totalOrder(), (std::vector<int>{20, 30, 10, 40, 50}));
    EXPECT_EQ(c.panels.panels[1].posicion, 1);
    EXPECT_EQ(c.panels.panels[2].posicion, 2);

    // Rows that passed are marked until the next refresh; the pass marks are
    // consumed by the refresh, not by painting.
    Table2DModel* m = c.lc.generalModel();
    auto background = [&](int code, int column) {
        return m->data(m->index(c.row(code), column), Qt::BackgroundRole).value<QBrush>().color();
    };
    EXPECT_TRUE(c.lc.isMarked(c.row(20)));
    EXPECT_TRUE(c.lc.isMarked(c.row(10)));
    EXPECT_FALSE(c.lc.isMarked(c.row(30)));
    EXPECT_EQ(c.cell(20, gen::Passed), "");
    EXPECT_EQ(background(10, gen::LastLap), QColor(255, 255, 0));
    EXPECT_EQ(background(30, gen::LastLap), QColor(Qt::white));
    EXPECT_EQ(background(10, gen::LastLap), QColor(255, 255, 0));  // painting twice changes nothing
    c.t.app.run.ClasificacionCambiada = true;
    c.refresh.tick();
    EXPECT_FALSE(c.lc.isMarked(c.row(10)));
    EXPECT_EQ(background(10, gen::LastLap), QColor(Qt::white));
    // A last lap equal to the best lap keeps the best lap yellow.
    EXPECT_EQ(background(20, gen::BestLap), QColor(255, 255, 0));
    EXPECT_EQ(background(20, gen::LastLap), QColor(Qt::white));

    // The summary: rows with a lane of their last pass get the lap time and
    // the pass position; the others are taken off the lane.
    EXPECT_EQ(c.resum("TempsUltimaVolta", 10), 10100);
    EXPECT_EQ(c.resum("ClasParcial", 20), 1);
    EXPECT_EQ(c.resum("VoltesTotals", 20), 12);
    EXPECT_EQ(c.resum("ClasTotal", 30), 2);
    EXPECT_EQ(c.resum("ClasManiga", 30), 2);
    EXPECT_EQ(c.resum("CarrilActual", 40), 0);
}

TEST(Timer4, AFailingRefreshIsReportedOnceAndPracticeNeverRefreshes)
{
    Classified c;
    c.lc.CarregaGen(0);
    vk::test::runAs(c.s, RunDefinition::Kind::Practice);
    c.t.app.run.ClasificacionCambiada = true;
    c.refresh.tick();
    EXPECT_TRUE(c.t.app.run.ClasificacionCambiada);

    vk::test::runAs(c.s, RunDefinition::Kind::Race);
    c.lc.setLanePanels(nullptr);
    c.t.dialogs->answer(mb::OK);
    for (int tick = 0; tick < 3; ++tick) {
        c.t.app.run.ClasificacionCambiada = true;
        c.refresh.tick();
        EXPECT_FALSE(c.t.app.run.ClasificacionCambiada);
    }
    EXPECT_EQ(c.t.dialogs->shown().size(), 1);
    // After a good refresh the same failure is shown again.
    c.lc.setLanePanels(&c.panels);
    c.t.app.run.ClasificacionCambiada = true;
    c.refresh.tick();
    c.lc.setLanePanels(nullptr);
    c.t.dialogs->answer(mb::OK);
    c.t.app.run.ClasificacionCambiada = true;
    c.refresh.tick();
    EXPECT_EQ(c.t.dialogs->shown().size(), 2);
}

// The refresh's failure box is modal: the refresh timer firing again while
// it is open opens no second box and refreshes nothing under it; the tick
// after the box refreshes again.
TEST(Timer4, ATickWhileItsFailureIsShownDoesNothing)
{
    Classified c;
    c.lc.CarregaGen(0);
    c.lc.setLanePanels(nullptr);
    int boxes = 0;
    bool changedUnderTheBox = false;
    c.t.dialogs->answer(mb::OK);
    c.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
        // The panels back and the flag raised by a lap: the timer fires
        // again.
        c.lc.setLanePanels(&c.panels);
        c.t.app.run.ClasificacionCambiada = true;
        c.refresh.tick();
        boxes = int(c.t.dialogs->shown().size());
        changedUnderTheBox = c.t.app.run.ClasificacionCambiada;
    });
    c.t.app.run.ClasificacionCambiada = true;
    c.refresh.tick();
    EXPECT_EQ(boxes, 1) << c.t.dialogs->texts().join('|').toStdString();
    EXPECT_TRUE(changedUnderTheBox) << "no refresh while the box is open";
    EXPECT_TRUE(c.t.app.run.ClasificacionCambiada);
    c.refresh.tick();
    EXPECT_FALSE(c.t.app.run.ClasificacionCambiada) << "the next tick refreshes";
}

TEST(LapIndexes, ARaceFileWithoutThemGetsThemWhenBoundAndKeepsItsRows)
{
    RaceFile f;
    f.lap(10, 1, 1, 0, 1, 12000, 100);
    auto names = [&] {
        QStringList n;
        auto q = f.db().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Historial'"));
        while (q->next()) n << q->value(0).toString();
        n.sort();
        return n;
    };
    const QStringList all = names();
    EXPECT_EQ(all.size(), schema::historialIndexes().size());
    for (const QString& n : all) ASSERT_TRUE(f.db().exec(QStringLiteral("DROP INDEX ") + quoteName(n)).ok());
    f.s.releaseRaceFile();
    ASSERT_TRUE(f.s.bindRaceFile(f.path).ok());
    EXPECT_EQ(names(), all);
    EXPECT_EQ(f.db().scalar(QStringLiteral("SELECT count(*) FROM Historial WHERE Tiempo = 12000"))->toInt(), 1);
}

TEST(Timer4, AQuickRaceRefreshesTheTablesAndPanelsButNotTheSummary)
{
    Classified c;
    c.lc.CarregaGen(0);
    vk::test::refixRun(c.s, [](RunDefinition& d) { d.kind = RunDefinition::Kind::QuickRace; });
    const int r = c.row(40);
    c.s.ArrayGeneral.set(r, gen::Laps, 4);
    c.s.ArrayGeneral.set(r, gen::RaceLaps, 4);
    c.s.ArrayGeneral.set(r, gen::Lane, 4);
    c.s.ArrayGeneral.set(r, gen::LastLap, QStringLiteral("10.000"));
    c.t.app.run.ClasificacionCambiada = true;
    c.refresh.tick();
    EXPECT_EQ(c.generalOrder().front(), 40);
    EXPECT_EQ(c.totalOrder().front(), 40);
    EXPECT_EQ(c.panels.panels[3].posicion, 1);
    EXPECT_EQ(c.resum("VoltesTotals", 40), 0);
    EXPECT_EQ(c.resum("ClasTotal", 40), 4);  // as the recomputation before the quick race left it
    EXPECT_EQ(c.resum("TempsUltimaVolta", 40), 0);
}

}  // namespace classification_test
