#include "DataControl.h"
#include "HeatLoading.h"
#include "HeatRunStore.h"
#include "LaunchFixture.h"
#include "NoTime.h"
#include "TallyViews.h"
#include "RaceTables.h"
#include "TestRun.h"

#include <QDir>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace heat_loading_test {

using namespace vk;
using vk::test::RaceFixture;

TEST(HeatLists, AdditionalSeatsAndPerHeatListsOfTheWorkedExample)
{
    // 4 lanes, 2 additional seats, list 1,0,3,2,0,4: the fifth and sixth seats.
    struct Case {
        const char* fifth;
        const char* sixth;
        int a;
        const char* oculto;
        const char* shown;
    };
    for (const Case& c : {Case{"5", "6", 2, "1,0,3,2,0,4,", "1,5,3,2,6,4,"}, Case{"5", "", 1, "1,0,3,2,4,", "1,5,3,2,4,"},
                          Case{"", "", 0, "1,3,2,4,", "1,3,2,4,"}, Case{"", "6", 2, "1,0,3,2,0,4,", "1,5,3,2,6,4,"}}) {
        Table2D plan(12, mangas::race::Columns);
        for (int r = 0; r < 12; ++r)
            plan.set(r, mangas::race::Codi, QString::number(r + 1));
        plan.set(10, mangas::race::Codi, QString::fromLatin1(c.fifth));
        plan.set(11, mangas::race::Codi, QString::fromLatin1(c.sixth));
        const int a = heatAdditionalSeats(plan, 2, 4, 2, false, false);
        EXPECT_EQ(a, c.a) << c.fifth << "/" << c.sixth;
        const QString oculto = dropAdditionalEntries(QStringLiteral("1,0,3,2,0,4,"), 2 - a);
        EXPECT_EQ(oculto, QString::fromLatin1(c.oculto));
        EXPECT_EQ(numberAdditionalEntries(oculto, 4, a), QString::fromLatin1(c.shown));
        // Groupings keep every seat; a quick race has none; heat 4 folds onto heat 2.
        EXPECT_EQ(heatAdditionalSeats(plan, 2, 4, 2, false, true), 2);
        EXPECT_EQ(heatAdditionalSeats(plan, 2, 4, 2, true, false), 0);
        EXPECT_EQ(heatAdditionalSeats(plan, 4, 4, 2, false, false), c.a);
    }
    EXPECT_EQ(numberAdditionalEntries(QStringLiteral("0,1,2,0,3,4,"), 4, 2), "5,1,2,6,3,4,");
    EXPECT_EQ(dropAdditionalEntries(QStringLiteral("1,2,"), 1), "1,2,");
    EXPECT_EQ(dropAdditionalEntries(QStringLiteral("1,10,0,"), 1), "1,10,");
    // A list saved with blanks is read as its check reads it.
    EXPECT_EQ(dropAdditionalEntries(QStringLiteral("1, 2, 3, 4, 0,"), 1), "1,2,3,4,");
    EXPECT_EQ(numberAdditionalEntries(QStringLiteral("1, 2, 3, 4, 0,"), 4, 1), "1,2,3,4,5,");
}

namespace {
struct Tables {
    Table2D entre, clas;
    RaceTables t{entre, clas};
    Tables(int lanes, int seats)
    {
        t.reset(lanes, seats - lanes);
        t.GEntre.resize(RaceTables::gridRow(entre::race::seatRow(seats)), entre::race::columns(lanes));
        for (int k = 0; k < seats; ++k) {
            clas.set(k, clas::Seat, k);
            t.setEntre(entre::race::lastRowOf(k), entre::race::CurrentLane, k + 1);
        }
    }
};
}  // namespace

TEST(HeatRestore, LanesCorrectionsBestLapsAndTimeSums)
{
    Tables x(4, 4);
    HeatTally tally;
    const auto laps = [&](int64_t pilot, int lane, int upTo, int64_t time) {
        for (int v = 1; v <= upTo; ++v) tally.add(TallyRow{pilot, 1, 0, lane, 1, v, time, 1000 * v});
    };
    const auto hand = [&](int64_t pilot, int lane, int vuelta) {
        tally.add(TallyRow{pilot, 1, 0, lane, 0, vuelta, laptime::NoTime, -1});
    };
    // Pilot 7 (seat 0, on lane 1): 5 laps on lane 1, 3 on lane 3.
    laps(7, 1, 5, 12345);
    laps(7, 3, 3, 9876);
    // Pilot 8 (seat 1): only a hand removal on lane 2, and a lane above the race's.
    hand(8, 2, -1);
    laps(8, 9, 4, 11111);
    // Pilot 9 (seat 2): two laps added by hand on lane 3 and lane 4, one removed on lane 4.
    laps(9, 3, 2, 850);
    hand(9, 3, 0);
    hand(9, 4, 0);
    hand(9, 4, -1);
    showHeatCounts(x.t, tally, {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QString()},
                   HeatShown{1, 4, 0, QStringLiteral("Total vueltas:")}, true);
    const LaneGrid& g = x.t.GEntre;

    EXPECT_EQ(x.entre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 5);
    EXPECT_EQ(x.entre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(3)), 3);
    EXPECT_EQ(x.entre.number(entre::race::lapsRowOf(0), entre::race::Carried), 3)
        << "only the other lanes' laps are carried";
    EXPECT_EQ(x.clas.number(0, clas::Laps), 8);
    EXPECT_EQ(x.entre.text(entre::race::bestRowOf(0), entre::race::TotalText),
              "Total vueltas:" + QString(18, ' ') + "8");
    EXPECT_EQ(x.clas.number(0, clas::TimeKey), 61725 + 29628);
    EXPECT_EQ(x.entre.text(entre::race::bestRowOf(0), entre::race::laneColumn(1)), "12.345");
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::laneColumn(3)), "09.876")
        << "as the lap counter writes it";
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest), "(03) 09.876");

    EXPECT_EQ(x.entre.number(entre::race::lapsRowOf(1), entre::race::laneColumn(2)), -1)
        << "a removal alone is the removal, not -2";
    EXPECT_TRUE(x.entre.text(entre::race::bestRowOf(1), entre::race::laneColumn(2)).isEmpty())
        << "no best lap without a timed lap";
    EXPECT_TRUE(g.text(RaceTables::gridRow(entre::race::lastRowOf(1)), entre::race::SeatBest).isEmpty());
    EXPECT_EQ(x.entre.number(entre::race::lapsRowOf(1), entre::race::laneColumn(9)), 0);

    EXPECT_EQ(x.entre.number(entre::race::lapsRowOf(2), entre::race::laneColumn(3)), 3);
    EXPECT_EQ(x.entre.number(entre::race::lapsRowOf(2), entre::race::laneColumn(4)), 0);
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::bestRowOf(2)), entre::race::Added), "+2");
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::lastRowOf(2)), entre::race::Removed), "-1");
    EXPECT_EQ(g.text(RaceTables::gridRow(entre::race::lastRowOf(2)), entre::race::SeatBest), "(03) 850");
    EXPECT_TRUE(g.text(RaceTables::gridRow(entre::race::lapsRowOf(3)), entre::race::Name).isEmpty());
}

TEST(HeatRestore, EqualBestLapsKeepTheLowerLane)
{
    Tables x(2, 2);
    HeatTally tally;
    for (int lane : {2, 1})
        for (int v = 1; v <= 2; ++v) tally.add(TallyRow{4, 1, 0, lane, 1, v, 12000, 1000 * v});
    showHeatCounts(x.t, tally, {QStringLiteral("4"), QStringLiteral("4")}, HeatShown{1, 2, 0, QStringLiteral("T:")});
    EXPECT_EQ(x.t.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest), "(01) 12.000");
    EXPECT_EQ(x.t.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(1)), entre::race::SeatBest), "(01) 12.000")
        << "a pilot in two seats is served in both";
}

namespace {
// 4 lanes and one additional seat (list 1,0,3,2,4,), two heats; heat 2 leaves its extra seat empty.
void twoHeatRace(RaceFixture& f)
{
    f.race(4, QStringLiteral("1,0,3,2,4,"), 1);
    f.seat(1, "11", "Ana", "Zubiri");
    f.seat(1, "12", "Bea", "Alonso");
    f.seat(1, "13", "Carla", "Mas");
    f.seat(1, "14", "Dora", "Puig");
    f.seat(1, "15", "Eva", "Roca");
    f.seat(2, "15", "Eva", "Roca");
    f.seat(2, "14", "Dora", "Puig");
    f.seat(2, "13", "Carla", "Mas");
    f.seat(2, "12", "Bea", "Alonso");
    f.seat(2, "", "", "");
}
}  // namespace

// Where a heat opened again goes on, from its last segment with laps and
// the lane segment the run before stored (4 segments a rotation).
TEST(HeatRestore, WhereAHeatOpenedAgainGoesOn)
{
    const struct {
        int last, actual;
        HeatResume expected;
    } cases[] = {
        {1, 2, {1, std::nullopt}},  // stopped while segment 2 ran
        {1, 3, {2, std::nullopt}},  // segment 3 had started, none of its laps yet
        {1, -1, {1, 2}},            // segment 2 had ended: the pilots may be on their third lanes
        {3, -1, {3, std::nullopt}}, // the rotation's last segment had ended: the coma is due
        {1, 0, {1, std::nullopt}},  // at rest
        {-1, 2, {-1, std::nullopt}}, // after the rotation
        {1, 9, {1, std::nullopt}},  // a value from another list
    };
    for (const auto& c : cases)
        EXPECT_EQ(heatResume(c.last, c.actual, 4), c.expected) << c.last << " " << c.actual;
}

TEST(CargaManga, LoadsAHeatWithAdditionalSeatsAndItsStoredLaps)
{
    RaceFixture f;
    twoHeatRace(f);
    // Heat 1: Ana on lane 1, three passes (the first without time) and a lap added by hand;
    // Eva waits on position 5 but drove lane 3 before a rotation.
    f.lap(11, 1, 1, 1, 9999999);
    f.lap(11, 1, 1, 2, 11500);
    f.lap(11, 1, 1, 3, 11200);
    f.lap(11, 1, 1, 0, 9999999);
    f.lap(15, 3, 1, 1, 9999999);
    f.lap(15, 3, 1, 2, 12100);
    f.lap(15, 3, 1, -1, 9999999);
    f.lap(12, 2, 2, 4, 10000);  // another heat

    ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_TRUE(f.t.dialogs->shown().isEmpty()) << f.t.dialogs->texts().join('|').toStdString();
    const ActiveRun& run = vk::test::runNow(f.session);
    EXPECT_EQ(run.MangaEnCurso(), 1);
    EXPECT_EQ(run.AdicionalsManga(), 1);
    EXPECT_EQ(run.CambioCarrilEnCurso(), 0);
    EXPECT_EQ(f.classified, std::vector<int>{0});
    EXPECT_EQ(f.screen.txtCambioCarrilOculto, "1,0,3,2,4,");
    EXPECT_EQ(f.screen.txtcambio, "1,0,3,2,4,");
    EXPECT_EQ(f.screen.txtCambioCarril, "1,5,3,2,4,");
    EXPECT_EQ(f.screen.lblManga, "Open Manga 1");
    EXPECT_EQ(f.screen.TDBEntreColumns.value(0), "Velkor 2002   -   Open");
    EXPECT_EQ(f.session.Carrera->RecordSource(), "historial");

    const Table2D& entre = f.session.ArrayEntre;
    const Table2D& clas = f.session.ArrayClas;
    ASSERT_EQ(clas.rowCount(), 5);
    for (int lane = 1; lane <= 5; ++lane)
        EXPECT_EQ(clas.number(lane - 1, clas::Lane), lane) << "row L - 1 is the seat on lane L";
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 4);  // 3 passes + 1 added
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(0), entre::race::Carried), 0);  // nothing carried from other lanes
    EXPECT_EQ(clas.number(0, clas::Laps), 4);
    EXPECT_EQ(clas.number(0, clas::TimeKey), 11500 + 11200) << "the no-time rows are not summed";
    EXPECT_EQ(entre.text(entre::race::bestRowOf(0), entre::race::laneColumn(1)), "11.200");
    EXPECT_EQ(f.screen.tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest),
              "(01) 11.200");
    EXPECT_EQ(f.screen.tables.GEntre.text(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::Added), "+1");
    // Eva, seat 4, waits on position 5 with one lap on lane 3 carried.
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(4), entre::race::laneColumn(3)), 1);
    EXPECT_EQ(entre.number(entre::race::lapsRowOf(4), entre::race::Carried), 1);
    EXPECT_EQ(clas.number(4, clas::Laps), 1);
    EXPECT_EQ(f.screen.tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(4)), entre::race::Removed), "-1");
    EXPECT_EQ(
        f.screen.tables.GEntre.cell(RaceTables::gridRow(entre::race::lapsRowOf(4)), entre::race::laneColumn(1)).back,
        rgb::LightGrey);

    // Reloading gives the same screen.
    const Table2D entreBefore = entre, clasBefore = clas;
    const LaneGrid gridBefore = f.screen.tables.GEntre;
    ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_TRUE(entre == entreBefore);
    EXPECT_TRUE(clas == clasBefore);
    EXPECT_TRUE(f.screen.tables.GEntre == gridBefore);

    // Heat 2 leaves its extra seat out; heat 4 of a plan of 2 heats is heat 2 again.
    for (int heat : {2, 4}) {
        ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), heat).ok());
        EXPECT_EQ(run.AdicionalsManga(), 0);
        EXPECT_EQ(f.screen.txtCambioCarril, "1,3,2,4,");
        EXPECT_EQ(clas.rowCount(), 4);
        EXPECT_EQ(entre.text(entre::race::lapsRowOf(0), entre::race::Name), "Roca, Eva (15)");
        // Bea's laps of heat 2 on lane 2 (seat 3 is on lane 4); heat 4 has its own laps: none.
        EXPECT_EQ(entre.number(entre::race::lapsRowOf(3), entre::race::laneColumn(2)), heat == 2 ? 4 : 0);
        EXPECT_EQ(entre.number(entre::race::lapsRowOf(3), entre::race::Carried), heat == 2 ? 4 : 0);
    }
}

TEST(CargaManga, OtherScreensOnlySetTheHeat)
{
    RaceFixture f;
    twoHeatRace(f);
    ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmcarreravpt"), 2).ok());
    EXPECT_EQ(vk::test::liveRun(f.session).MangaEnCurso(), 2);
    EXPECT_EQ(vk::test::liveRun(f.session).AdicionalsManga(), 0);
    EXPECT_TRUE(f.classified.empty());
    EXPECT_EQ(f.session.ArrayClas.rowCount(), 0);
}

TEST(CargaManga, RefusesGroupingsWithoutACountAndReportsAMissingFileOnce)
{
    RaceFixture f;
    twoHeatRace(f);
    f.session.definition.groupings = true;
    vk::test::refixRun(f.session, [&](RunDefinition& d) { d.groupings = true; });
    f.session.definition.groupingsText = QStringLiteral("0");
    f.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_EQ(f.t.dialogs->texts(),
              QStringList{QStringLiteral("No se pueden crear ese numero de agrupaciones con este nº de carriles")});
    EXPECT_TRUE(f.classified.empty());

    f.t.dialogs->clear();
    f.session.definition.groupings = false;
    vk::test::refixRun(f.session, [&](RunDefinition& d) { d.groupings = false; });
    f.session.definition.name = QStringLiteral("Nowhere");
    vk::test::refixRun(f.session, [&](RunDefinition& d) { d.raceName = QStringLiteral("Nowhere"); });
    f.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_EQ(f.t.dialogs->shown().size(), 1) << f.t.dialogs->texts().join('|').toStdString();
    EXPECT_EQ(f.session.ArrayClas.rowCount(), 5) << "the seats are still on the screen";
}

TEST(CargaManga, UnconnectedClassificationIsReported)
{
    RaceFixture f;
    twoHeatRace(f);
    f.loader.setClassification({});
    f.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_EQ(f.t.dialogs->shown().size(), 1);
}

TEST(CargaManga, TeamRaceShowsTheTeamsByName)
{
    RaceFixture f(QStringLiteral("Endurance"), RaceTemplate::CarreraVET);
    f.race(2, QStringLiteral("1,2,"), 0);
    f.session.definition.byTeams = true;
    f.seat(1, "1", "Rojos", "");
    f.seat(1, "2", "Azules", "");
    f.lap(2, 2, 1, 1, 9999999);
    f.lap(2, 2, 1, 2, 21000);
    ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_EQ(f.session.ArrayEntre.text(entre::race::lapsRowOf(0), entre::race::Name), "Rojos (1)");
    EXPECT_EQ(f.session.ArrayEntre.text(entre::race::lapsRowOf(1), entre::race::Name), "Azules (2)");
    EXPECT_EQ(f.panels.shown.size(), 2u);
    EXPECT_EQ(f.session.ArrayEntre.number(entre::race::lapsRowOf(1), entre::race::laneColumn(2)), 2);
    EXPECT_EQ(f.session.ArrayGeneral.rowCount(), 2);
}

TEST(CargaManga, AFileWithoutLapTableIsReportedOnceAndTheSeatsStay)
{
    RaceFixture f;
    twoHeatRace(f);
    ASSERT_TRUE(f.db()->Execute(QStringLiteral("DROP TABLE Historial")).ok());
    f.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
    EXPECT_EQ(f.t.dialogs->shown().size(), 1) << f.t.dialogs->texts().join('|').toStdString();
    EXPECT_EQ(f.session.ArrayEntre.text(entre::race::lapsRowOf(0), entre::race::Name), "Zubiri, Ana (11)");
    EXPECT_EQ(f.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 0)
        << "nothing restored";
    for (int lane = 1; lane <= 5; ++lane)
        EXPECT_EQ(f.session.ArrayClas.number(lane - 1, clas::Lane), lane);
    EXPECT_EQ(vk::test::liveRun(f.session).CambioCarrilEnCurso(), 0);
}

TEST(CargaManga, QuickRaceHeatsHaveOnlyTheirLanes)
{
    // The race panel's additional seat does not reach a quick race.
    RaceFixture f(QStringLiteral("Rapida#"));
    f.race(2, QStringLiteral("2,1,"), 1);
    vk::test::refixRun(f.session, [](RunDefinition& d) { d.kind = RunDefinition::Kind::QuickRace; });
    for (int heat = 1; heat <= 3; ++heat) {
        f.seat(heat, QString::number(10 * heat + 1), QStringLiteral("A"), QStringLiteral("Uno"));
        f.seat(heat, QString::number(10 * heat + 2), QStringLiteral("B"), QStringLiteral("Dos"));
    }
    f.lap(32, 2, 3, 1, 9999999);
    f.lap(32, 2, 3, 2, 9500);
    ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 3).ok());
    EXPECT_EQ(vk::test::liveRun(f.session).AdicionalsManga(), 0);
    EXPECT_EQ(f.screen.txtCambioCarril, "2,1,");
    EXPECT_EQ(f.session.ArrayClas.rowCount(), 2);
    EXPECT_EQ(f.session.ArrayEntre.text(entre::race::lapsRowOf(0), entre::race::Name), "Uno, A (31)");
    EXPECT_EQ(f.session.ArrayEntre.number(entre::race::lapsRowOf(1), entre::race::laneColumn(2)), 2);
    EXPECT_EQ(f.screen.lblManga, "Rapida# Manga 3");
    EXPECT_EQ(f.screen.CarrilSiguiente(), (std::vector<uint8_t>{0, 2, 1}));
}


// The heat a launch goes on with when none is chosen by hand: the one the
// race file's record has under way, where the laps of its runs lie, over
// Config.mangaactual (heats 1 to 3 in the plan); a record at rest before a
// heat's first segment or after its last leaves it to Config.mangaactual.
TEST(HeatUnderWay, TheRecordsHeatGoesOnWhereItsLapsLie)
{
    struct Case {
        const char* what;
        const char* heatRun;  // Manga, CambioCarril, Run, VoidRun, Aborted, Ended, Running ("": none)
        int lapsHeat;         // the heat of run 1's and run 2's laps (0: none)
        int configHeat;
        int heat;
    } cases[] = {
        {"no record", "", 1, 2, 2},
        {"running", "1, 1, 2, 0, 0, 0, 1", 1, 2, 1},
        {"running in a heat its laps contradict", "2, 1, 2, 0, 0, 0, 1", 1, 3, 1},
        {"aborted in a heat its laps contradict", "3, 1, 2, 2, 1, 0, 0", 1, 3, 1},
        {"ended, in a heat the plan lacks", "9, 0, 2, 0, 0, 1, 0", 1, 3, 1},
        {"running, no laps yet", "2, 0, 2, 0, 0, 0, 1", 0, 3, 2},
        {"running in a heat the plan lacks, no laps", "9, 0, 2, 0, 0, 0, 1", 0, 3, 3},
        {"at rest, its rotation begun", "1, 2, 2, 0, 0, 0, 0", 1, 2, 1},
        {"at rest before the first segment: a heat move", "2, 0, 2, 0, 0, 0, 0", 1, 3, 3},
        {"at rest after the last segment", "1, -1, 2, 0, 0, 0, 0", 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceFixture f(QStringLiteral("R"));
        std::shared_ptr<Database> db = f.db();
        ASSERT_TRUE(ensureHeatRunSchema(*db).ok());
        for (int run = 1; run <= 2 && c.lapsHeat > 0; ++run) {
            ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, "
                                                   "Tiempo, Run) VALUES (101, 1, %1, %2, 1, 5000, %2)")
                                        .arg(c.lapsHeat)
                                        .arg(run))
                            .ok());
        }
        if (*c.heatRun) {
            ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO HeatRun (Id, Manga, CambioCarril, Run, VoidRun, Aborted, "
                                                   "Ended, Running) VALUES (1, %1)").arg(QString::fromLatin1(c.heatRun)))
                            .ok());
        }
        EXPECT_EQ(heatUnderWay(*db, c.configHeat, [](int h) { return h >= 1 && h <= 3; }), c.heat);
    }
}

// What the race file holds of a heat's state is checked as the heat is
// resumed. Heat 1 of 4 lanes (pilots 101-104, list 1,2,3,4): segment 1 run
// whole (run 1), segment 2 aborted after two laps (run 2, void) and the
// program left. A record that fits is believed (the abort's question), over
// a Config.CambioCarrilActual that disagrees (told); one that does not fit
// the plan or the laps is told with the race file's name and the field, and
// the heat goes on from its laps (segment 2, nothing void, nothing asked).
TEST(HeatResumeChecks, AStoredStateThatDoesNotFitIsToldAndTheLapsDecide)
{
    enum Note { None, NotValid, Disagrees, OddRuns };
    struct Case {
        const char* what;
        const char* heatRun;    // HeatRun's values: Manga, CambioCarril, Run, VoidRun, Aborted, Ended, Running
        const char* actual;     // Config.CambioCarrilActual
        const char* lapRuns;    // the runs the laps of segments 1 and 2 carry
        Note note;              // the box before any question
        const char* detail;     // what it names
        bool asked;             // the abort's question follows ("No": segment 3)
        int segment;            // where the seats go back to
        int interrupted;
        bool laneChangeDue = false;  // the question asked is the next lanes' ("No": the change stays due)
    } cases[] = {
        {"fits", "1, 1, 2, 2, 1, 0, 0", "-1", "1, 2", None, "", true, 2, 0},
        {"no run on the laps", "1, 1, 2, 2, 1, 0, 0", "-1", "NULL, NULL", None, "", true, 2, 0},
        {"segment below the rest", "1, -3, 2, 2, 1, 0, 0", "-1", "1, 2", NotValid, "HeatRun.CambioCarril = -3 (-1 .. 4)", false, 1, 0},
        {"segment past the rotation", "1, 9, 2, 2, 1, 0, 0", "-1", "1, 2", NotValid, "HeatRun.CambioCarril = 9 (-1 .. 4)", false, 1, 0},
        {"segment in words", "1, 'dos', 2, 2, 1, 0, 0", "-1", "1, 2", NotValid, "HeatRun.CambioCarril = 'dos'", false, 1, 0},
        {"run in words", "1, 1, 'dos', 2, 1, 0, 0", "-1", "1, 2", NotValid, "HeatRun.Run = 'dos'", false, 1, 0},
        {"run behind the laps", "1, 1, 2, 2, 1, 0, 0", "-1", "1, 5", NotValid, "HeatRun.Run = 2 < Historial.Run = 5", false, 1, 0},
        {"void run ahead of the run", "1, 1, 2, 7, 1, 0, 0", "-1", "1, 2", NotValid, "HeatRun.VoidRun = 7 (0 .. 2)", false, 1, 0},
        {"void run not aborted", "1, 1, 2, 2, 0, 0, 0", "-1", "1, 2", NotValid, "HeatRun.VoidRun = 2, HeatRun.Aborted = 0", false, 1, 0},
        {"void run's laps on another segment", "1, 1, 2, 2, 1, 0, 0", "-1", "2, 2", NotValid,
         "HeatRun.CambioCarril = 1, Historial.CambioCarril = 0 (Run = 2)", false, 1, 0},
        {"a heat the plan does not have, its laps this heat's", "9, 1, 2, 2, 1, 0, 0", "-1", "1, 2", Disagrees,
         "HeatRun.Manga = 9 (1 .. 1)", true, 2, 0},
        {"a heat the plan does not have, no laps of its run", "9, 1, 2, 2, 1, 0, 0", "-1", "NULL, NULL", NotValid,
         "HeatRun.Manga = 9 (1 .. 1)", false, 1, 0},
        {"lane change ahead", "1, 1, 2, 2, 1, 0, 0", "3", "1, 2", Disagrees, "Config.CambioCarrilActual = 3 (-1, 2)", true, 2, 0},
        {"lane change at rest", "1, 1, 2, 2, 1, 0, 0", "0", "1, 2", Disagrees, "Config.CambioCarrilActual = 0 (-1, 2)", true, 2, 0},
        {"lane change in words", "1, 1, 2, 2, 1, 0, 0", "'x'", "1, 2", Disagrees, "Config.CambioCarrilActual = 'x' (-1, 2)", true, 2, 0},
        {"runs in words on the laps", "1, 1, 2, 2, 1, 0, 0", "-1", "'r1', 2", OddRuns, "Historial.Run = 'r1' (8 vueltas)", true, 2, 0},
        {"left running", "1, 1, 2, 0, 0, 0, 1", "2", "1, 2", None, "", false, 1, 2},
        // The launch of a team race set the field to -1.
        {"left running, the field reset", "1, 1, 2, 0, 0, 0, 1", "-1", "1, 2", None, "", false, 1, 2},
        {"left running, lane change ahead", "1, 1, 2, 0, 0, 0, 1", "3", "1, 2", Disagrees, "Config.CambioCarrilActual = 3 (-1, 2)",
         false, 1, 2},
        // At rest on segment 3 after the lane change: the field of the
        // operator's abort of segment 3 or 2 fits, another does not.
        {"at rest after an operator's abort", "1, 2, 2, 0, 0, 0, 0", "3", "1, 2", None, "", false, 2, 0},
        {"at rest, lane change ahead", "1, 2, 2, 0, 0, 0, 0", "7", "1, 2", Disagrees,
         "Config.CambioCarrilActual = 7 (-1, 0, 2, 3)", false, 2, 0},
        // A state of an earlier version, which kept no running segment:
        // Config.CambioCarrilActual says segment 2 had started.
        {"left running, earlier state", "1, 1, 2, 0, 0, 0, NULL", "2", "1, 2", None, "", false, 1, 2},
        // Only the seats at rest leave the rotation (0 .. 3): a run just
        // started, no lap of it yet.
        {"running past the rotation", "1, 4, 3, 0, 0, 0, 1", "5", "1, 2", NotValid, "HeatRun.CambioCarril = 4 (0 .. 3)",
         false, 1, 0},
        // At rest, the record's segment against the segments the laps
        // reach; not believed, the last segment with laps had ended.
        {"at rest ahead of the laps", "1, 3, 2, 0, 0, 0, 0", "0", "1, 2", NotValid,
         "HeatRun.CambioCarril = 3, Historial.CambioCarril = 1", true, 1, 0, true},
        {"at rest, the rotation over before its last segment", "1, -1, 2, 0, 0, 0, 0", "-1", "1, 2", NotValid,
         "HeatRun.CambioCarril = -1, Historial.CambioCarril = 1", true, 1, 0, true},
        {"at rest, the lane change undone", "1, 1, 2, 0, 0, 0, 0", "0", "1, 2", None, "", false, 1, 0},
        // No record where the laps carry runs: told, the laps decide.
        {"no record", "", "-1", "1, 2", NotValid, "HeatRun: sin registro", false, 1, 0},
        // An older file, its laps numbered by no run: Config says.
        {"no record, no run on the laps", "", "-1", "NULL, NULL", None, "", true, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceFixture f(QStringLiteral("R"));
        f.race(4, QStringLiteral("1,2,3,4,"), 0);
        for (int code : {101, 102, 103, 104}) f.seat(1, QString::number(code), QStringLiteral("P"), QStringLiteral("S"));
        std::shared_ptr<Database> db = f.db();
        ASSERT_TRUE(ensureHeatRunSchema(*db).ok());
        const QStringList runs = QString::fromLatin1(c.lapRuns).split(QStringLiteral(", "));
        for (int segment = 0; segment < 2; ++segment)
            for (int lane = 1; lane <= 4; ++lane)
                for (int lap = 1; lap <= 2; ++lap)
                    ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, "
                                                           "Vuelta, Tiempo, Run) VALUES (%1, %2, 1, %3, %4, 5000, %5)")
                                                .arg(((lane - 1 - segment) % 4 + 4) % 4 + 101)
                                                .arg(lane)
                                                .arg(segment)
                                                .arg(lap)
                                                .arg(runs[segment]))
                                    .ok());
        if (*c.heatRun) {
            ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO HeatRun (Id, Manga, CambioCarril, Run, VoidRun, Aborted, "
                                                   "Ended, Running) VALUES (1, %1)").arg(QString::fromLatin1(c.heatRun)))
                            .ok());
        }
        ASSERT_TRUE(db->Execute(QStringLiteral("UPDATE Config SET CambioCarrilActual = %1").arg(QString::fromLatin1(c.actual))).ok());
        ASSERT_TRUE(f.session.bindRaceFile(f.path).ok());
        ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
        std::vector<int> restored;
        if (c.note != None) f.t.dialogs->answer(mb::OK);
        if (c.asked) f.t.dialogs->answer(mb::No);
        ActiveRun& run = vk::test::liveRun(f.session);
        ResumeHands hands;
        hands.restore = [&](int segment) {
            restored.push_back(segment);
            run.toSegment(segment);
        };
        EXPECT_TRUE(resumeStoredSegment(f.t.app, f.session, 1, storedActualSegment(f.session), std::nullopt, hands).ok());
        const QStringList shown = f.t.dialogs->texts();
        ASSERT_EQ(shown.size(), int(c.note != None) + int(c.asked)) << shown.join('|').toStdString();
        const QString file = QDir::toNativeSeparators(f.path);
        const QString detail = QString::fromUtf8(c.detail);
        switch (c.note) {
        case None: break;
        case NotValid:
            EXPECT_EQ(shown[0], QStringLiteral("El estado de la manga 1 guardado en el archivo de la carrera %1 no es válido "
                                               "(%2).\n\nLa manga sigue según las vueltas grabadas.")
                                    .arg(file, detail));
            break;
        case Disagrees:
            EXPECT_EQ(shown[0], QStringLiteral("El estado de la manga 1 guardado en el archivo de la carrera %1 no cuadra con "
                                               "el resto del archivo (%2).\n\nLa manga sigue según su estado guardado.")
                                    .arg(file, detail));
            break;
        case OddRuns:
            EXPECT_EQ(shown[0], QStringLiteral("Hay vueltas en el archivo %1 cuyo número de salida no es un número (%2).\n\n"
                                               "Cuentan como vueltas sin salida.")
                                    .arg(file, detail));
            break;
        }
        if (c.asked) {
            EXPECT_TRUE(shown.last().startsWith(c.laneChangeDue
                                                    ? QStringLiteral("La manga 1 se dejó al terminar su cambio de carril 2")
                                                    : QStringLiteral("La manga 1 se dejó con su cambio de carril 2 abortado")))
                << shown.last().toStdString();
        }
        EXPECT_EQ(run.stage().laneChangePending(), c.laneChangeDue);
        // "No" to the abort's question: its laps count, the heat goes on
        // in segment 3.
        EXPECT_EQ(run.CambioCarrilEnCurso(), c.segment);
        EXPECT_EQ(run.stage().voidRun(), 0);
        EXPECT_EQ(run.stage().interruptedRun(), c.interrupted);
    }
    // The messages in English.
    for (const bool valid : {false, true}) {
        RaceFixture f(QStringLiteral("R"));
        f.t.app.Idioma = Arvendo::English;
        f.race(4, QStringLiteral("1,2,3,4,"), 0);
        for (int code : {101, 102, 103, 104}) f.seat(1, QString::number(code), QStringLiteral("P"), QStringLiteral("S"));
        ASSERT_TRUE(ensureHeatRunSchema(*f.db()).ok());
        f.lap(101, 1, 1, 1, 5000);
        ASSERT_TRUE(f.db()->Execute(QStringLiteral("INSERT INTO HeatRun (Id, Manga, CambioCarril, Run, VoidRun, Aborted, Ended, "
                                                   "Running) VALUES (1, 1, %1, 1, 0, 0, 0, 0)")
                                        .arg(valid ? QStringLiteral("0") : QStringLiteral("'dos'")))
                        .ok());
        ASSERT_TRUE(f.db()->Execute(QStringLiteral("UPDATE Config SET CambioCarrilActual = 2")).ok());
        ASSERT_TRUE(f.session.bindRaceFile(f.path).ok());
        ASSERT_TRUE(f.loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1).ok());
        f.t.dialogs->answer(mb::OK);
        EXPECT_TRUE(resumeStoredSegment(f.t.app, f.session, 1, storedActualSegment(f.session), std::nullopt, ResumeHands{}).ok());
        const QString file = QDir::toNativeSeparators(f.path);
        EXPECT_EQ(f.t.dialogs->texts(),
                  QStringList{valid ? QStringLiteral("The state of heat 1 stored in the race file %1 does not agree with the "
                                                     "rest of the file (Config.CambioCarrilActual = 2 (-1, 0, 1)).\n\nThe heat "
                                                     "goes on from its stored state.")
                                          .arg(file)
                                    : QStringLiteral("The state of heat 1 stored in the race file %1 is not valid "
                                                     "(HeatRun.CambioCarril = 'dos').\n\nThe heat goes on from its stored laps.")
                                          .arg(file)});
        EXPECT_EQ(vk::test::liveRun(f.session).stage().interruptedRun(), 0) << "Config does not start a segment";
    }
}

}  // namespace heat_loading_test
