// The workspace's own port and timers carry a heat from the device to the
// run object of the kind of run that is on.
#include "HeatScript.h"
#include "LapCounterLink.h"
#include "LinkTestKit.h"
#include "PtyKit.h"
#include "TabGeneral.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"
#include "TestRun.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

// This file's own names, apart from those of the files compiled with it.
namespace link_wiring_test {

using namespace vk;
using namespace vk::link;

TEST(WorkspaceLink, HeatThroughThePortAndTimersOfTheWorkspace)
{
    vk::test::Workspace ws;
    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    QFile::remove(ws.t.path("COM1"));
    ASSERT_TRUE(QFile::link(pty.slaveName(), ws.t.path("COM1")));
    ws.t.dialogs->clear();  // the load reported its missing device
    ASSERT_TRUE(ws.w->openPort(1, "56000,N,8,1").ok());

    ws.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // "Korvat 300"
    ws.w->tabCurses->txtCursa[0]->setText("Trofeo");
    ws.w->tabCurses->txtCursa[1]->setText("4");
    link::test::RecordingScreen screen;
    ws.w->Link().registerRun(RunKind::RaceHeat, &screen);
    // A race's run is on.
    vk::test::liveRun(ws.session);

    EXPECT_FALSE(ws.w->Timer1->isActive());
    ws.w->Link().startRun();
    EXPECT_TRUE(ws.w->Timer1->isActive());
    EXPECT_TRUE(ws.w->Timer2->isActive());

    sim::HeatOptions heat;
    heat.model = 3;
    heat.lanes = 4;
    heat.laps = 3;
    heat.lapMs = 4000;
    const auto items = sim::buildHeat(heat);
    const QByteArray stream = sim::heatStream(items, {});
    ASSERT_TRUE(pty.write(stream));

    int laps = 0;
    for (const auto& it : items) laps += it.isLap ? 1 : 0;
    ASSERT_TRUE(link::test::waitUntil([&] { return int(screen.laps.size()) == laps; }, 60000))
        << screen.events.join(", ").toStdString();
    // The link itself writes nothing to the race file: what a phase writes
    // is the race screen's step, and this screen writes nothing.
    EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join(" | ").toStdString();
    EXPECT_EQ(ws.w->Link().faultCount(), 0u);
    EXPECT_EQ(ws.w->Link().captureFilePath(), ws.t.path("capture/Trofeo.dat"));

    ws.w->Link().unregisterRun(RunKind::RaceHeat, &screen);
    ws.w->Link().stopTimers();
    EXPECT_FALSE(ws.w->Timer1->isActive());
}

}  // namespace link_wiring_test
