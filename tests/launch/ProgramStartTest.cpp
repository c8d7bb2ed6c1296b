// The program's start as the operator sees it: the main window, the splash,
// then the workspace inside the main window, built by the composition root.
#include "Program.h"
#include "RaceSession.h"
#include "TestKit.h"
#include "WorkFolder.h"
#include "frmConfig.h"
#include "frmPrincipal.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(!shown.isEmpty() || shown.wait(60000));
    QTest::qWait(50);

    ASSERT_TRUE(program.workspace());
    EXPECT_TRUE(program.workspace()->isEnabled());
    // The load's one report: port 1 leads to no device.
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_TRUE(t.dialogs->shown()[0].text.contains(QStringLiteral("COM1")))
        << t.dialogs->shown()[0].text.toStdString();
}
