// A whole heat driven through the link with no race screen: the program as
// main builds it starts the race (race "R" of 4 lanes, heat 1 = pilots
// 101-104, list 1,2,3,4, lane-change time 2 s) and the race screen goes;
// the heat's flow, made with the run, moves the run at the counter's
// phases, changes the lanes at their time, asks the abort's question at its
// time, and runs the heat commands; the laps go where the flow put the heat.
// On the test's clock, the counter's bytes stored in the link's buffer.
#include "FrameBuilder.h"
#include "HeatFlow.h"
#include "HeatRunStore.h"
#include "HeatScript.h"
#include "QtPrinters.h"
#include "RaceHeatRun.h"
#include "RunFixture.h"
#include "SimCounter.h"
#include "TabGeneral.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace heat_flow_without_screen_test {

using namespace vk;

namespace {

struct Heat : test::RaceRun {
    // The port the program opens; the test stores the counter's bytes itself.
    link::test::SimCounter device;
    HeatFlow* flow = nullptr;
    uint8_t counter = 1;

    Heat()
        : RaceRun(SavedRace{QStringLiteral("R"), 4, {{101, 102, 103, 104}, {105, 106, 107, 108}},
                            {101, 102, 103, 104, 105, 106, 107, 108}, QStringLiteral("1,2,3,4,"), 1, QString(), {}})
    {
        EXPECT_TRUE(device.pty.ok() && plugTestCounter(device.pty.slaveName(), QStringLiteral("2")));
        t.dialogs->setDefaultAnswer(0);
        tab.btnGOC->click();
        t.dialogs->clear();
        readerOff();  // the test stores the counter's bytes
        flow = life->heatFlow();
        EXPECT_TRUE(flow);
        // The race screen goes; the run, its flow and its lap's run object stay.
        QPointer<frmCarreraVPT> shown = screen();
        delete shown.data();
        EXPECT_FALSE(shown);
        EXPECT_TRUE(session.runActive());
        EXPECT_EQ(life->heatFlow(), flow);
    }
    // The counter's frames of a segment with `laps` laps a lane, ended or
    // aborted, into the link's buffer, a decoder tick's time after each.
    void segment(int laps, bool abort = false)
    {
        link::sim::HeatOptions o;
        o.model = 3;
        o.lanes = 4;
        o.laps = laps;
        o.pause = false;
        o.abort = abort;
        o.firstCounter = counter;
        const auto items = link::sim::buildHeat(o);
        counter = link::sim::nextCounter(items.back().frame[link::NumContador]);
        for (const QByteArray& piece : link::sim::heatPieces(items, {})) decode(piece);
    }
    const ActiveRun& now() { return vk::test::runNow(session); }
    QStringList rows(const QString& sql) { return test::queryRows(path, sql); }
};

QStringList segmentRows(int segment, int laps)
{
    QStringList rows;
    for (int lane = 1; lane <= 4; ++lane)
        rows << QStringLiteral("1|%1|%2|%3|%4").arg(segment).arg(lane).arg(((lane - 1 - segment) % 4 + 4) % 4 + 101).arg(laps);
    return rows;
}

}  // namespace

TEST(HeatFlowWithoutScreen, AWholeHeatRunsThroughTheLinkAndTheFlowsTimers)
{
    Heat h;
    // Segment 1: its end makes the lane change due 2 s later.
    h.segment(2);
    EXPECT_EQ(h.now().stage().phase(), HeatPhase::SegmentEnded);
    ASSERT_TRUE(h.flow->Timer2->isActive());
    EXPECT_EQ(h.flow->Timer2->interval(), 2000);
    vk::test::runFor(h.t, h.flow->Timer2->remainingTime() - 1);
    EXPECT_EQ(h.now().CambioCarrilEnCurso(), 0);
    vk::test::runFor(h.t, 1);
    EXPECT_EQ(h.now().CambioCarrilEnCurso(), 1);
    EXPECT_EQ(h.now().stage().phase(), HeatPhase::Waiting);

    // Segment 2 aborted after one lap a lane: the question 6 s later,
    // answered "No": the next lane; the counter then runs segment 3.
    h.segment(1, true);
    EXPECT_EQ(h.now().stage().phase(), HeatPhase::Aborted);
    h.t.dialogs->answer(mb::No);
    ASSERT_TRUE(vk::test::runToTimeout(h.t, *h.flow->Timer3));
    EXPECT_EQ(h.shown(), QStringList{h.flow->mensaje(12)});
    EXPECT_EQ(h.now().CambioCarrilEnCurso(), 2);
    h.segment(2);
    ASSERT_TRUE(vk::test::runToTimeout(h.t, *h.flow->Timer2));
    EXPECT_EQ(h.now().CambioCarrilEnCurso(), 3);

    // Segment 4 aborted, the question answered "Yes" and its confirmation
    // "No": the seats stay; the counter runs the segment again, and the
    // aborted run's laps go at its start.
    h.t.dialogs->clear();
    h.segment(1, true);
    h.t.dialogs->answer(mb::Yes);
    h.t.dialogs->answer(mb::No);
    ASSERT_TRUE(vk::test::runToTimeout(h.t, *h.flow->Timer3));
    EXPECT_EQ(h.shown().size(), 2);
    EXPECT_EQ(h.now().CambioCarrilEnCurso(), 3);
    h.segment(2);
    ASSERT_TRUE(vk::test::runToTimeout(h.t, *h.flow->Timer2));
    EXPECT_EQ(h.now().CambioCarrilEnCurso(), -1) << "the rotation is over";

    // Every lap where it was driven, under who drove it: the void run's none.
    EXPECT_EQ(h.rows(QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot, COUNT(*) FROM Historial GROUP BY Manga, "
                                    "CambioCarril, Carril, CodiPilot ORDER BY Manga, CambioCarril, Carril")),
              segmentRows(0, 2) + segmentRows(1, 1) + segmentRows(2, 2) + segmentRows(3, 2));
    // What the flow left is in the race file, as a relaunch reads it.
    Result<std::optional<StoredHeatRun>> stored = loadHeatRun(**Database::open(h.path));
    ASSERT_TRUE(stored.ok() && stored.value());
    EXPECT_EQ(stored.value()->segment, -1);
    EXPECT_EQ(stored.value()->run, 5);
    EXPECT_EQ(stored.value()->voidRun, 0);

    // "Finalizar Manga" and the comas, then the next heat: the operator is
    // not asked about laps without a result.
    EXPECT_TRUE(h.flow->command(HeatCommand::FinishHeat));
    EXPECT_EQ(h.now().stage().phase(), HeatPhase::ComaOpen);
    EXPECT_FALSE(h.flow->command(HeatCommand::NextHeat)) << "refused over the coma panel";
    h.flow->acceptComa();
    EXPECT_EQ(h.now().stage().phase(), HeatPhase::Finished);
    EXPECT_EQ(h.rows(QStringLiteral("SELECT CodiPilot, TotalVueltas FROM General WHERE Pasada = 1 ORDER BY CodiPilot")),
              (QStringList{"101|7", "102|7", "103|7", "104|7"}));
    h.t.dialogs->clear();
    EXPECT_TRUE(h.flow->command(HeatCommand::NextHeat));
    EXPECT_TRUE(h.shown().isEmpty()) << h.shown().join('|').toStdString();
    EXPECT_EQ(h.now().MangaEnCurso(), 2);
    EXPECT_EQ(h.now().stage().phase(), HeatPhase::Waiting);
    h.segment(1);
    EXPECT_EQ(h.rows(QStringLiteral("SELECT CodiPilot FROM Historial WHERE Manga = 2 ORDER BY Carril")),
              (QStringList{"105", "106", "107", "108"}));
}

// A lap with no start seen begins the segment as a start would: the run is
// numbered, and the phase is a running segment's.
TEST(HeatFlowWithoutScreen, ALapWithNoStartSeenStartsItsSegment)
{
    Heat h;
    h.segment(1);
    ASSERT_TRUE(vk::test::runToTimeout(h.t, *h.flow->Timer2));
    ASSERT_EQ(h.now().stage().phase(), HeatPhase::Waiting);
    const int run = h.now().stage().run();
    // The start's frames never came (the lane change's drain took them):
    // laps come.
    link::sim::HeatOptions o;
    o.model = 3;
    o.lanes = 4;
    o.laps = 1;
    o.pause = false;
    o.firstCounter = h.counter;
    for (const auto& item : link::sim::buildHeat(o)) {
        if (!item.isLap) continue;
        h.decode(link::sim::toBytes(item.frame));
    }
    EXPECT_EQ(h.now().stage().phase(), HeatPhase::Running);
    EXPECT_EQ(h.now().stage().run(), run + 1);
    EXPECT_FALSE(h.flow->command(HeatCommand::LaneChange)) << "refused while the segment runs";
    EXPECT_EQ(h.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, Run FROM Historial WHERE CambioCarril = 1 "
                                    "ORDER BY Carril")),
              (QStringList{QStringLiteral("1|1|104|%1").arg(run + 1), QStringLiteral("1|2|101|%1").arg(run + 1),
                           QStringLiteral("1|3|102|%1").arg(run + 1), QStringLiteral("1|4|103|%1").arg(run + 1)}));
}

}  // namespace heat_flow_without_screen_test
