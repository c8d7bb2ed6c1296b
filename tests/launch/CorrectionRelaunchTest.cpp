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
