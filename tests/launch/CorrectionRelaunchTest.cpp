// A lap correction made before the program is killed, or the race left,
// still counts once the heat is launched again: the counter's next lap on
// the lane adds to it, and the heat's result adds up to its lanes. Race "C"
// of 2 lanes, heat 1 = pilots 101 and 102, list 1,2, through the race
// panel's "GO!!" and the race screen, the counter on a pseudo-terminal.
#include "SimCounter.h"
#include "RunFixture.h"
#include "TestRun.h"
#include "QtPrinters.h"
#include "frmMasMenos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace correction_relaunch_test {

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

test::RaceRun::SavedRace twoLanes()
{
    return test::RaceRun::SavedRace{QStringLiteral("C"), 2, {{101, 102}}, {101, 102}, QStringLiteral("1,2,"), 1, QString(), {}};
}

struct LiveRace : test::RaceRun {
    SimCounter& device;
    LiveRace(const SavedRace& race, SimCounter& device, uint8_t idioma) : RaceRun(race, idioma), device(device)
    {
        EXPECT_TRUE(plugTestCounter(device.pty.slaveName()));
    }
    int laps() { return value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta > 0")).toInt(); }
    bool send(const QByteArray& bytes, int laps)
    {
        const int before = this->laps();
        return device.pty.write(bytes) && waitUntil([&] { return this->laps() >= before + laps; }, 60000);
    }
    // The total-laps line of seat 0 on the screen.
    QString totalOfSeat0() { return session.ArrayEntre.text(entre::race::bestRowOf(0), entre::race::TotalText).simplified(); }
};

enum class Left { Killed, SalirCarrera };

}  // namespace

TEST(CorrectionRelaunch, ACorrectionMadeBeforeTheRelaunchCountsWithTheNextLaps)
{
    struct Case {
        bool add;
        Left left;
        uint8_t idioma;
        const char* afterCorrection;  // seat 0's total line
        const char* afterLap3;
        const char* general101;       // TotalVueltas|TVueltas1|TVueltas2
    };
    const Case cases[] = {
        {true, Left::Killed, Arvendo::Castellano, "Total vueltas: 3", "Total vueltas: 4", "6|4|2"},
        {true, Left::SalirCarrera, Arvendo::English, "Total laps: 3", "Total laps: 4", "6|4|2"},
        {false, Left::Killed, Arvendo::English, "Total laps: 1", "Total laps: 2", "4|2|2"},
        {false, Left::SalirCarrera, Arvendo::Castellano, "Total vueltas: 1", "Total vueltas: 2", "4|2|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.add).arg(int(c.left)).arg(c.idioma).toStdString());
        SimCounter device(2);
        ASSERT_TRUE(device.pty.ok());
        auto race = std::make_unique<LiveRace>(twoLanes(), device, c.idioma);
        race->tab.btnGOC->click();
        ASSERT_TRUE(race->screen());
        // Segment 1: the countdown and two laps a lane, then the operator's
        // correction of lane 1.
        const auto items = device.segmentItems(3);
        const auto parts = link::test::split(items, link::test::lapItem(items, 2, 2));
        ASSERT_TRUE(race->send(parts.first, 4));
        {
            const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
                box->mskMasMenos->setText(QStringLiteral("1"));
                box->Command12->click();  // "Aceptar"
            });
            race->tool(c.add ? "mas" : "menos");
        }
        EXPECT_EQ(race->totalOfSeat0(), QString::fromLatin1(c.afterCorrection));

        // Left while the segment runs, and launched again.
        QTemporaryDir scratch;
        if (c.left == Left::Killed) {
            test::RaceRun::SavedRace saved = twoLanes();
            saved.copyFrom = scratch.filePath(QStringLiteral("killed.mdb"));
            test::copyAsKilled(race->path, saved.copyFrom);
            race.reset();
            race = std::make_unique<LiveRace>(saved, device, c.idioma);
        } else {
            race->leave();
            ASSERT_EQ(race->screen(), nullptr);
        }
        race->t.dialogs->clear();
        race->tab.btnGOC->click();
        ASSERT_TRUE(race->screen());
        EXPECT_TRUE(race->shown().isEmpty()) << race->shown().join('|').toStdString();
        EXPECT_EQ(race->totalOfSeat0(), QString::fromLatin1(c.afterCorrection));

        // The counter goes on: lap 3 a lane and the end.
        ASSERT_TRUE(race->send(parts.second, 2));
        ASSERT_TRUE(waitUntil([&] { return race->screen()->heatPhase() == HeatPhase::SegmentEnded; }, 60000));
        EXPECT_EQ(race->totalOfSeat0(), QString::fromLatin1(c.afterLap3));
        race->laneChange();
        // Segment 2: two laps a lane; then "Finalizar Manga" and its comas.
        ASSERT_TRUE(race->send(device.segment(2), 4));
        ASSERT_TRUE(waitUntil([&] { return race->screen()->heatPhase() == HeatPhase::SegmentEnded; }, 60000));
        race->laneChange();
        race->t.dialogs->clear();
        race->tool("finmanga");
        race->screen()->Command9_Click();
        EXPECT_TRUE(race->shown().isEmpty()) << race->shown().join('|').toStdString();
        EXPECT_EQ(test::queryRows(race->path, QStringLiteral("SELECT TotalVueltas, TVueltas1, TVueltas2 FROM General "
                                                             "WHERE Pasada = 1 ORDER BY CodiPilot")),
                  (QStringList{QString::fromLatin1(c.general101), QStringLiteral("5|2|3")}));
        // The classification counts the same laps.
        EXPECT_TRUE(runToTimeout(race->t, *race->screen()->Timer4));
        const int row = race->session.ArrayGeneral.find(0, gen::Code, qlonglong(101), Table2D::Compare::Long);
        ASSERT_GE(row, 0);
        EXPECT_EQ(race->session.ArrayGeneral.number(row, gen::RaceLaps), QString::fromLatin1(c.general101).section('|', 0, 0).toInt());
    }
}

}  // namespace correction_relaunch_test

namespace correction_relaunch_test {

namespace {

// What every place shows of the two pilots' laps, 101 then 102: the race
// screen's total lines, the lane grid's marks of the heat's hand laps, the
// standings (after a refresh) and the team summary.
struct Shown {
    QStringList totals;     // "laps" of each seat's total line
    QStringList marks;      // "+n|-n" of each seat
    QStringList standings;  // "Nº Vueltas|T. vueltas"
    QStringList resum;      // Resum.VoltesTotals
};

Shown shown(LiveRace& race)
{
    EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer4));
    Shown s;
    const LaneGrid& g = race.screen()->model().tables.GEntre;
    for (int seat = 0; seat < 2; ++seat) {
        s.totals << race.session.ArrayEntre.text(entre::race::bestRowOf(seat), entre::race::TotalText).section(' ', -1);
        s.marks << g.text(RaceTables::gridRow(entre::race::bestRowOf(seat)), entre::race::Added) + QLatin1Char('|') +
                       g.text(RaceTables::gridRow(entre::race::lastRowOf(seat)), entre::race::Removed);
    }
    for (int code : {101, 102}) {
        const int r = race.session.ArrayGeneral.find(0, gen::Code, qlonglong(code), Table2D::Compare::Long);
        s.standings << QStringLiteral("%1|%2").arg(race.session.ArrayGeneral.number(r, gen::Laps))
                                               .arg(race.session.ArrayGeneral.number(r, gen::RaceLaps));
        s.resum << race.value(QStringLiteral("SELECT VoltesTotals FROM Resum WHERE CodiEquip = %1").arg(code)).toString();
    }
    return s;
}

// The laps each pilot has in the race file: the fold of Historial the
// program's counts must equal (per lane: the highest lap the counter
// numbered, plus the laps added by hand, less those removed).
QStringList stored(LiveRace& race)
{
    return test::queryRows(race.path, QStringLiteral(
        "SELECT SUM(l) FROM (SELECT CodiPilot AS p, MAX(CASE WHEN Vuelta > 0 THEN Vuelta ELSE 0 END) + "
        "SUM(CASE WHEN Vuelta = 0 THEN 1 ELSE 0 END) - SUM(CASE WHEN Vuelta < 0 THEN 1 ELSE 0 END) AS l "
        "FROM Historial WHERE Tiempo > 0 GROUP BY CodiPilot, Manga, Carril) GROUP BY p ORDER BY p"));
}

void correct(LiveRace& race, bool add, int lane, int count)
{
    const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
        box->mskMasMenos->setText(QString::number(lane));
        box->mskTotal->setText(QString::number(count));
        box->Command12->click();  // "Aceptar"
    });
    race.tool(add ? "mas" : "menos");
}

}  // namespace

// Segment 1: 2 laps a lane; segment 2: lap 1 a lane, then "Vuelta +" on
// lane 2 with count 2 (pilot 101) and "Vuelta -" on lane 1 (102). The
// program is killed, or left with "Salir carrera", then launched again; the
// counter sends lap 2 a lane. At every step the race screen's totals, its
// marks, the standings, the team summary and the heat's result equal the
// laps the race file holds: 101 has 6, 102 has 3, and the hand laps count
// once.
TEST(HeatCounts, EveryPlaceCountsTheStoredLapsAcrossARelaunch)
{
    struct Case {
        Left left;
        uint8_t idioma;
    };
    for (const Case c : {Case{Left::Killed, Arvendo::Castellano}, Case{Left::SalirCarrera, Arvendo::English}}) {
        SCOPED_TRACE(int(c.left));
        SimCounter device(2);
        ASSERT_TRUE(device.pty.ok());
        auto race = std::make_unique<LiveRace>(twoLanes(), device, c.idioma);
        race->tab.btnGOC->click();
        ASSERT_TRUE(race->screen());
        ASSERT_TRUE(race->send(device.segment(2), 4));
        ASSERT_TRUE(waitUntil([&] { return race->screen()->heatPhase() == HeatPhase::SegmentEnded; }, 60000));
        race->laneChange();
        const auto items = device.segmentItems(2);
        const auto parts = link::test::split(items, link::test::lapItem(items, 2, 1));
        ASSERT_TRUE(race->send(parts.first, 2));
        correct(*race, true, 2, 2);
        correct(*race, false, 1, 1);
        Shown s = shown(*race);
        EXPECT_EQ(stored(*race), (QStringList{"5", "2"}));
        EXPECT_EQ(s.totals, (QStringList{"5", "2"}));
        EXPECT_EQ(s.marks, (QStringList{"+2|", "|-1"}));
        EXPECT_EQ(s.standings, (QStringList{"5|5", "2|2"}));
        EXPECT_EQ(s.resum, (QStringList{"5", "2"}));

        QTemporaryDir scratch;
        if (c.left == Left::Killed) {
            test::RaceRun::SavedRace saved = twoLanes();
            saved.copyFrom = scratch.filePath(QStringLiteral("killed.mdb"));
            test::copyAsKilled(race->path, saved.copyFrom);
            race.reset();
            race = std::make_unique<LiveRace>(saved, device, c.idioma);
        } else {
            race->leave();
            ASSERT_EQ(race->screen(), nullptr);
        }
        race->t.dialogs->clear();
        race->tab.btnGOC->click();
        ASSERT_TRUE(race->screen());
        EXPECT_TRUE(race->shown().isEmpty()) << race->shown().join('|').toStdString();
        s = shown(*race);
        EXPECT_EQ(s.totals, (QStringList{"5", "2"}));
        EXPECT_EQ(s.marks, (QStringList{"+2|", "|-1"}));
        EXPECT_EQ(s.standings, (QStringList{"5|5", "2|2"}));
        EXPECT_EQ(s.resum, (QStringList{"5", "2"}));

        ASSERT_TRUE(race->send(parts.second, 2));
        ASSERT_TRUE(waitUntil([&] { return race->screen()->heatPhase() == HeatPhase::SegmentEnded; }, 60000));
        s = shown(*race);
        EXPECT_EQ(stored(*race), (QStringList{"6", "3"}));
        EXPECT_EQ(s.totals, (QStringList{"6", "3"}));
        EXPECT_EQ(s.marks, (QStringList{"+2|", "|-1"}));
        EXPECT_EQ(s.standings, (QStringList{"6|6", "3|3"}));
        EXPECT_EQ(s.resum, (QStringList{"6", "3"}));
        race->laneChange();
        race->t.dialogs->clear();
        race->tool("finmanga");
        race->screen()->Command9_Click();
        EXPECT_EQ(test::queryRows(race->path, QStringLiteral("SELECT TotalVueltas FROM General WHERE Pasada = 1 ORDER BY "
                                                             "CodiPilot")),
                  (QStringList{"6", "3"}));
    }
}

// Segment 1 runs 2 laps a lane, with "+2" for 101 and "-1" for 102; the
// lane change is made, then "Cambio de carril anterior"; the counter runs
// the segment again, to lap 3 a lane. The segment's laps are its highest
// lap, whatever run drove it: everywhere 101 has 5 laps and 102 has 2, and
// without hand laps each has 3.
TEST(HeatCounts, ATakeBackAndTheSegmentRunAgainCountTheLapsStored)
{
    for (const bool hand : {true, false}) {
        SCOPED_TRACE(hand);
        SimCounter device(2);
        ASSERT_TRUE(device.pty.ok());
        LiveRace race(twoLanes(), device, hand ? Arvendo::Castellano : Arvendo::English);
        race.tab.btnGOC->click();
        ASSERT_TRUE(race.screen());
        ASSERT_TRUE(race.send(device.segment(2), 4));
        ASSERT_TRUE(waitUntil([&] { return race.screen()->heatPhase() == HeatPhase::SegmentEnded; }, 60000));
        if (hand) {
            correct(race, true, 1, 2);
            correct(race, false, 2, 1);
        }
        race.laneChange();
        race.t.dialogs->clear();
        race.t.dialogs->answer(mb::OK);  // the laps already on the lanes
        race.tool("cambioant");
        ASSERT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 0);
        ASSERT_TRUE(race.send(device.segment(3), 6));
        ASSERT_TRUE(waitUntil([&] { return race.screen()->heatPhase() == HeatPhase::SegmentEnded; }, 60000));
        const QStringList want = hand ? QStringList{"5", "2"} : QStringList{"3", "3"};
        EXPECT_EQ(stored(race), want);
        const Shown s = shown(race);
        EXPECT_EQ(s.totals, want);
        EXPECT_EQ(s.standings, (QStringList{want[0] + "|" + want[0], want[1] + "|" + want[1]}));
        EXPECT_EQ(s.resum, want);
        EXPECT_EQ(s.marks, hand ? (QStringList{"+2|", "|-1"}) : (QStringList{"|", "|"}));
    }
}

}  // namespace correction_relaunch_test
