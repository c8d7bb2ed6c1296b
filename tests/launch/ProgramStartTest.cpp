// The program's start as the operator sees it: the main window, the splash,
// then the workspace inside the main window, built by the composition root.
#include "LiveClassification.h"
#include "PanelLibraries.h"
#include "Program.h"
#include "RaceRunLife.h"
#include "RaceRunWindows.h"
#include "RunCorrections.h"
#include "RaceServices.h"
#include "RaceSession.h"
#include "TeamSummary.h"
#include "TestKit.h"
#include "TestRun.h"
#include "VandrelPanels.h"
#include "WorkFolder.h"
#include "WorkspaceFixture.h"
#include "frmCarreraGen.h"
#include "frmConfig.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// This file's own names, apart from those of the files compiled with it.
namespace program_start_test {

using namespace vk;

// A click on the main window while the splash is up makes it the active
// window, so the workspace that then appears in it takes the focus at once.
// No handler of the workspace may run before its load has bound the data:
// the first focus used to load the championship list from a data control
// that named no file yet (error 3004 at every such start).
TEST(ProgramStart, TheWorkspaceTakesNoInputBeforeItsLoad)
{
    test::TestApp t;
    ASSERT_TRUE(WorkFolder::setup(t.app.DirInicial).ok());
    ASSERT_TRUE(QFile::link(t.path(QStringLiteral("no-such-device")), t.path(QStringLiteral("COM1"))));
    t.dialogs->setDefaultAnswer(mb::OK);
    RaceSession session;
    Program program(t.app, session, QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
    frmPrincipal& principal = program.principal();
    QSignalSpy shown(&principal, &frmPrincipal::workspaceShown);
    principal.Form_Load(300);
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal, 60000));
    ASSERT_TRUE(shown.isEmpty()) << "the splash is up";
    test::runFor(t, 300);  // the splash's time
    ASSERT_TRUE(!shown.isEmpty() || shown.wait(60000));
    QTest::qWait(50);

    ASSERT_TRUE(program.workspace());
    EXPECT_TRUE(program.workspace()->isEnabled());
    // The load's one report: port 1 leads to no device.
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_TRUE(t.dialogs->shown()[0].text.contains(QStringLiteral("COM1")))
        << t.dialogs->shown()[0].text.toStdString();
}

// The program joins each part of the run to whoever calls it: the workspace's
// procedures, the race screen's correction tools (handed the corrections),
// the 40-panel screen's and the standings' correction keys, the 8-lane
// screen's close. None of them reports a missing service, and each reaches
// the part that does the work.
TEST(ProgramComposition, EveryCallerReachesItsPartOfTheRun)
{
    test::Workspace ws(test::WholeProgram{}, Arvendo::English);
    ASSERT_TRUE(ws.program->runWindows() && ws.program->runLife() && ws.program->runCorrections());
    RaceRunWindows& windows = *ws.program->runWindows();
    RunCorrections& corrections = *ws.program->runCorrections();
    ws.t.dialogs->clear();

    // The heat loading reaches the run's life, which has no race screen yet.
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(ws.w->CargaManga(QStringLiteral("frmCarreraVPT"), 1));
    EXPECT_EQ(ws.shown(), (QStringList{QStringLiteral("CargaManga: the race screen is not loaded")}));

    // The correction keys of the 40-panel screen and of the standings, and
    // the race screen's "+" through the corrections it is handed, open
    // the corrections' one lap correction box, which the run windows own.
    QStringList boxes;
    QList<QDialog*> shownBoxes;
    // Each opening: the box open is recorded and cancelled.
    const auto opening = [&](const std::function<void()>& open) {
        const auto shown = test::whileModal<QDialog>([&](QDialog* d) {
            boxes << QString::fromLatin1(d->metaObject()->className());
            shownBoxes << d;
            d->reject();
        });
        open();
    };
    QPointer<iface::frmInter32> inter32 = windows.loadInter32();
    ASSERT_TRUE(inter32);
    opening([&] { inter32->keyTyped(QLatin1Char('+')); });
    QPointer<frmCarreraGen> standings = windows.loadStandings();
    ASSERT_TRUE(standings && standings->openLapCorrection);
    opening([&] { standings->openLapCorrection(QStringLiteral("?"), QStringLiteral("++++++++++")); });
    RaceScreenCorrections& screenTools = corrections;
    opening([&] {
        screenTools.showLapCorrection(QStringLiteral("?"), QStringLiteral("----------"), QStringLiteral("  "));
    });
    EXPECT_EQ(boxes, (QStringList(3, QStringLiteral("vk::frmMasMenos"))));
    QPointer<frmMasMenos> box = corrections.masMenos();
    ASSERT_TRUE(box);
    for (QDialog* d : shownBoxes) EXPECT_EQ(d, box.data());

    // An 8-lane screen's close, and the workspace's CerrarCarrera, close the
    // run windows (and end the run, whose definition a repeat starts from).
    QPointer<iface::frmInterface> lanes8 = windows.interfaceScreen(0);
    ASSERT_TRUE(lanes8);
    lanes8->show();
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    EXPECT_TRUE(lanes8->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(standings);
    standings = windows.loadStandings();
    ws.w->CerrarCarrera();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(standings);
    EXPECT_FALSE(lanes8);
    EXPECT_FALSE(box) << "the lap correction box is a run window";
    for (const QString& text : ws.shown()) EXPECT_FALSE(text.contains(QStringLiteral("not available"))) << text.toStdString();

    // The workspace's close asks the run's held laps: none, it goes.
    EXPECT_TRUE(ws.w->Form_QueryUnload());
}

// Every service the program joins is checked once the workspace is composed:
// taken out in turn, each one stops the start, and the operator is told
// which one by its name; no workspace is left standing.
TEST(ProgramComposition, AServiceLeftUnwiredStopsTheStartWithItsName)
{
    QStringList wires;
    {
        test::TestApp t;
        ASSERT_TRUE(WorkFolder::setup(t.app.DirInicial).ok());
        RaceSession session;
        Program program(t.app, session, QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
        QSignalSpy stopped(&program, &Program::startStopped);
        // A workspace on its own (no main window) is its maker's to delete:
        // it goes before the program and the session its grids show.
        const std::unique_ptr<frmConfig> w(program.makeWorkspace(nullptr));
        ASSERT_TRUE(w);
        EXPECT_EQ(program.missingWire(), QString());
        EXPECT_TRUE(stopped.isEmpty());
        EXPECT_TRUE(t.dialogs->shown().isEmpty());
        wires = program.wireNames();
    }
    // None stands past its session: a grid of one left behind would read the
    // session's tables when it next fits its columns.
    const auto workspacesStanding = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<frmConfig*>(w); });
    };
    EXPECT_EQ(workspacesStanding(), 0);
    ASSERT_FALSE(wires.isEmpty());
    EXPECT_EQ(wires.removeDuplicates(), 0);

    for (const QString& wire : wires) {
        SCOPED_TRACE(wire.toStdString());
        test::TestApp t;
        ASSERT_TRUE(WorkFolder::setup(t.app.DirInicial).ok());
        RaceSession session;
        Program program(t.app, session, QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
        program.leaveUnwired(wire);
        QSignalSpy stopped(&program, &Program::startStopped);
        t.dialogs->answer(mb::OK);
        EXPECT_EQ(program.makeWorkspace(nullptr), nullptr);
        EXPECT_EQ(program.workspace(), nullptr);
        EXPECT_EQ(program.runLife(), nullptr);
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        EXPECT_TRUE(t.dialogs->shown()[0].text.contains(unwiredService(wire).description))
            << t.dialogs->shown()[0].text.toStdString();
        ASSERT_EQ(stopped.size(), 1);
        EXPECT_EQ(stopped[0][0].toString(), wire);
        EXPECT_EQ(workspacesStanding(), 0);
    }
}

// The run windows hand the classification the lane panels of their 40-panel
// screen; once they have gone, the classification, which stands longer,
// keeps none of theirs: it reports the panels missing instead of reaching
// the ones gone with them.
TEST(ProgramComposition, TheClassificationKeepsNoLanePanelsOfRunWindowsThatWent)
{
    test::Workspace ws(test::WholeProgram{}, Arvendo::English);
    vk::test::liveRun(ws.session);
    TeamSummary summary(ws.session);
    LiveClassification classification(ws.t.app, ws.session, summary);
    iface::VandrelPanels panels(ws.t.app, ws.program->panelLibraries());
    const auto panelsMissing = [&] {
        const Status s = classification.recompute(-1);
        return !s.ok() && s.error().description.contains(QLatin1String("lane panels"));
    };
    {
        RaceRunWindows windows(*ws.w, panels, classification);
        ASSERT_TRUE(windows.loadInter32());
        EXPECT_FALSE(panelsMissing());
    }
    EXPECT_TRUE(panelsMissing());
}

}  // namespace program_start_test
