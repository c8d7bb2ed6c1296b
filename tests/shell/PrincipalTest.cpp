/*
 * Drives the main window through its tools and checks what each one leaves behind: captions, the
 * workspace, the question asked on leaving, and the windows closed with it. Principal joins a
 * TestApp to a frmPrincipal and supplies the workspace loader, which counts its calls. A fired
 * tool runs the window's own handling, which asks through the app's scripted dialogs, so an answer
 * has to be queued before the tool that asks. Windows register in the app's list, and that list
 * shows whether an exit closed them.
 */
#include "OpenWindows.h"
#include "TestKit.h"
#include "frmPrincipal.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace principal_test {

using namespace vk;

namespace {

struct Principal {
    // The loader captures this, so a Principal must stay where it was built and not be copied or
    // moved.
    explicit Principal(uint8_t idioma)
    {
        t.app.Idioma = idioma;
        w = std::make_unique<frmPrincipal>(t.app, [this](frmPrincipal&) {
            ++loads;
            // Noted at the moment of loading, because the flag's later value would not tell which
            // came first.
            splashAtLoad = t.app.SplashActivo;
            auto* ws = new QWidget;
            ws->setObjectName("frmConfig");
            return ws;
        });
    }
    test::TestApp t;
    int loads = 0;
    bool splashAtLoad = false;  // the splash was still up when the workspace loaded
    // Declared last, so destroyed first, while the app it was built on and the counters its loader
    // writes still exist.
    std::unique_ptr<frmPrincipal> w;
};

}  // namespace

TEST(frmPrincipal, ToolCaptionsFollowTheLanguage)
{
    Principal p(2);
    p.w->applyLanguage();
    EXPECT_EQ(p.w->tool("salir")->text(), "Exit");
    EXPECT_EQ(p.w->tool("config")->text(), "Main menu");
    EXPECT_EQ(p.w->tool("help")->text(), "Help");
    EXPECT_EQ(p.w->Mensajes.value(0), "Are you sure exit program?");
    p.w->IdiomaCast();
    EXPECT_EQ(p.w->tool("config")->text(), "General");
    EXPECT_EQ(p.w->Mensajes.value(1), "Atención");
    EXPECT_EQ(p.w->windowTitle(), "Velkor 2002");
}

TEST(frmPrincipal, SplashThenWorkspaceOnceAndConfigBringsItBack)
{
    Principal p(1);
    // Connected before Form_Load, so the signal cannot be missed.
    QSignalSpy shown(p.w.get(), &frmPrincipal::workspaceShown);
    p.w->Form_Load(50);
    EXPECT_TRUE(p.t.app.SplashActivo);
    test::runFor(p.t, 50);  // the splash's time
    // runFor may already have delivered the signal. QSignalSpy::wait counts only a new emission,
    // so waiting after it has come would run to the full timeout.
    if (shown.isEmpty()) {
        ASSERT_TRUE(shown.wait(60000));
    }
    EXPECT_FALSE(p.splashAtLoad) << "the workspace loads once the splash has gone, never before";
    EXPECT_FALSE(p.t.app.SplashActivo);
    ASSERT_NE(p.w->workspace(), nullptr);
    EXPECT_EQ(p.loads, 1);
    EXPECT_TRUE(p.w->mdiArea()->subWindowList().first()->isMaximized());

    vk::test::fireTool(*p.w, "config");  // already loaded: no second load
    EXPECT_EQ(p.loads, 1);
    vk::test::fireTool(*p.w, "help");
    EXPECT_TRUE(p.t.dialogs->shown().isEmpty());

    p.w->mdiArea()->subWindowList().first()->close();
    // Lets the events posted by the close run before the workspace is looked up.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.w->workspace(), nullptr);
    vk::test::fireTool(*p.w, "config");
    // A closed workspace is not kept for reuse, so the tool runs the loader a second time.
    EXPECT_EQ(p.loads, 2);
}

// A run screen is a window of its own over the main window; "General" /
// "Main menu" brings the main window, and the workspace in it, in front of
// it, also where the desktop raises no window that is clicked.
TEST(frmPrincipal, ConfigBringsTheWorkspaceInFrontOfAWindowThatCoversIt)
{
    Principal p(1);
    p.w->show();
    vk::test::fireTool(*p.w, "config");
    ASSERT_NE(p.w->workspace(), nullptr);
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "behind");
        QWidget screen;  // the race screen, over the workspace
        screen.setObjectName("frmCarreraVPT");
        screen.show();
        screen.activateWindow();
        // The screen must really have the focus first, or the main window could be active without
        // the tool having done anything.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        if (minimised) p.w->showMinimized();
        vk::test::fireTool(*p.w, "config");
        EXPECT_TRUE(QTest::qWaitForWindowActive(p.w.get()));
        EXPECT_EQ(QApplication::activeWindow(), p.w.get());
        EXPECT_FALSE(p.w->isMinimized());
        EXPECT_EQ(p.w->mdiArea()->activeSubWindow(), p.w->mdiArea()->subWindowList().value(0));
        // Still 1 after both rounds: raising or restoring the window does not load the workspace
        // again.
        EXPECT_EQ(p.loads, 1);
    }
}

TEST(frmPrincipal, ExitQuestionNoKeepsTheProgramRunning)
{
    Principal p(1);
    // Fills Mensajes, from which the exit question and its title are taken.
    p.w->applyLanguage();
    p.w->show();
    p.t.dialogs->answer(mb::No);
    vk::test::fireTool(*p.w, "salir");
    EXPECT_TRUE(p.w->isVisible());
    ASSERT_EQ(p.t.dialogs->shown().size(), 1);
    EXPECT_EQ(p.t.dialogs->shown()[0].text, "Seguro que quiere salir del programa?");
    EXPECT_EQ(p.t.dialogs->shown()[0].title, "Atención");
    EXPECT_EQ(p.t.app.Respuesta, mb::No);

    bool released = false;
    // Registered after the refused exit, so the flag can only come from the accepted one.
    p.w->onReleaseSharedTables([&] { released = true; });
    p.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(*p.w, "salir");
    EXPECT_FALSE(p.w->isVisible());
    EXPECT_TRUE(released);
}

TEST(frmPrincipal, CloseUnloadsTheWindowsInsideAndOutside)
{
    Principal p(1);
    p.w->show();
    // A result window: a run screen in sight would keep the program open.
    auto* inside = new QWidget;
    inside->setObjectName("frmCarreraGen");
    registerWindow(p.t.app.windows(), inside);
    // The MDI area takes ownership of this widget, while outside lives on the test's stack and
    // must only be closed, never deleted, by the exit.
    p.w->mdiArea()->addSubWindow(inside)->show();
    QWidget outside;
    outside.setObjectName("frmInter32");
    registerWindow(p.t.app.windows(), &outside);
    outside.show();

    p.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(*p.w, "salir");
    EXPECT_FALSE(p.w->isVisible());
    EXPECT_FALSE(inside->isVisible());
    EXPECT_FALSE(outside.isVisible());
    EXPECT_TRUE(p.t.app.windows().windows().isEmpty());
}

TEST(frmSplash, VersionText)
{
    EXPECT_EQ(frmSplash::versionText(), "Versión Beta 1.9.26");
}

TEST(OpenWindows, AClosedWindowShownAgainIsOpenAgain)
{
    test::TestApp t;
    QWidget w;
    w.setObjectName("frmGeneral");
    registerWindow(t.app.windows(), &w);
    w.show();
    EXPECT_TRUE(t.app.windows().close(&w));
    EXPECT_FALSE(w.isVisible());
    // A closed window is no longer found by name, though the widget itself still exists.
    EXPECT_EQ(t.app.windows().find("frmGeneral"), nullptr);
    w.show();
    // Showing it is enough: the registration outlives the close, and registerWindow is not called
    // again.
    EXPECT_EQ(t.app.windows().find("frmGeneral"), &w);
    EXPECT_TRUE(t.app.windows().isVisible(&w));
}

}  // namespace principal_test
