// The run windows' tools clicked with the mouse, as the operator clicks them,
// from the event loop as the program receives the click: a tool whose command
// closes, reloads or replaces its own window leaves that window standing
// until the click (the tool button's mouseReleaseEvent included) has
// returned; the event loop deletes it afterwards.
#include "PtyKit.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "TabQuickRace.h"
#include "frmCrono.h"
#include "frmInter32.h"
#include "TestRun.h"

#include <QEventLoop>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace tool_click_lifetime_test {

using namespace vk;
using vk::test::RaceRun;

namespace {

// The button that shows tool `a` on one of `window`'s toolbars (on a
// narrow screen it may be in the toolbar's extension).
QToolButton* toolButton(QWidget* window, QAction* a)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) return b;
    return nullptr;
}

// Runs `click` from the event loop, as a click of the operator's is run;
// returns when it has returned.
void fromTheLoop(const std::function<void()>& click)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        click();
        loop.quit();
    });
    loop.exec();
}

// Clicks the race screen's tool `name` with the mouse; true when the screen
// still stood as the click returned.
bool clickTool(frmCarreraVPT* screen, const char* name)
{
    const QPointer<frmCarreraVPT> stands(screen);
    QAction* a = screen->tool(QString::fromLatin1(name));
    EXPECT_TRUE(a && a->isEnabled()) << name;
    QToolButton* b = a ? toolButton(screen, a) : nullptr;
    EXPECT_TRUE(b) << name;
    if (!b) return false;
    bool stood = false;
    fromTheLoop([&] {
        QTest::mouseClick(b, Qt::LeftButton);
        stood = !stands.isNull();
    });
    return stood;
}

// A race of `lanes` lanes on its third heat of 4, started with GO!!.
struct StartedRace : RaceRun {
    link::test::Pty pty;
    explicit StartedRace(int lanes) : RaceRun(lanes, 4, laneList(lanes))
    {
        sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
        sql(QStringLiteral("UPDATE Config SET mangaactual = 3"));
        EXPECT_TRUE(pty.ok());
        EXPECT_TRUE(plugLapCounter(pty.slaveName()));
        t.dialogs->clear();
        tab.btnGOC->click();
        EXPECT_TRUE(screen());
        EXPECT_EQ(vk::test::runNow(session).MangaEnCurso(), 3);
    }
    static QString laneList(int lanes)
    {
        QStringList l;
        for (int k = 1; k <= lanes; ++k) l << QString::number(k);
        return l.join(QLatin1Char(','));
    }
};

}  // namespace

// "Repetir Manga", Sí: the screen that asked stands until its click has
// returned; the event loop then deletes it and the 40-panel screen it
// closed, and the new screens hold the heat and take its laps.
TEST(ToolClickLifetime, RepeatTheHeatReplacesTheScreensAfterTheClick)
{
    StartedRace r(10);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<frmCarreraVPT> old = r.screen();
        QPointer<iface::frmInter32> oldPanels = r.run->inter32();
        ASSERT_TRUE(old && oldPanels);
        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::Yes);
        EXPECT_TRUE(clickTool(old, "repmanga")) << "the screen was deleted inside its own click";
        EXPECT_TRUE(oldPanels) << "the 40-panel screen was deleted inside the race screen's click";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !old && !oldPanels; }, 10000));
        frmCarreraVPT* now = r.screen();
        ASSERT_TRUE(now);
        EXPECT_TRUE(now->isVisible());
        EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
        EXPECT_TRUE(r.life->heatRun());
        ASSERT_TRUE(r.run->inter32());
        EXPECT_EQ(r.run->loadedInter32(), r.run->inter32()) << "the old 40-panel screen's end took the new one's laps away";
        EXPECT_EQ(r.shown(), QStringList{r.shown().value(0)}) << r.shown().join('|').toStdString();
    }
}

// A race started while a screen of the run before still stands: that
// screen goes first, and its unload ends the run it showed; the new run
// begins after it, once, and its heat is on the new screen.
TEST(ToolClickLifetime, AStartOverAnEarlierScreenEndsThatRunBeforeItsOwnBegins)
{
    StartedRace r(4);
    QPointer<frmCarreraVPT> old = r.screen();
    ASSERT_TRUE(old);
    const RunDefinition fixed = vk::test::runNow(r.session).definition();
    // The run the earlier screen sees as it unloads.
    bool runAtUnload = false;
    int heatAtUnload = -1;
    QObject::connect(old, &frmCarreraVPT::unloaded, [&] {
        const ActiveRun* run = r.session.activeRun();
        runAtUnload = run != nullptr;
        heatAtUnload = run ? run->MangaEnCurso() : -1;
    });
    r.t.dialogs->clear();
    EXPECT_EQ(r.program->raceLaunch()->relaunch(fixed, 2), RaceLaunch::Started::Race);
    EXPECT_TRUE(runAtUnload);
    EXPECT_EQ(heatAtUnload, 3) << "the earlier screen's unload saw the run starting, not its own";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
    ASSERT_TRUE(r.screen());
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    EXPECT_TRUE(r.life->heatRun());
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// "Siguiente Manga" and "Manga Anterior" load another heat on the same
// screen: nothing of it goes inside the click or after it.
TEST(ToolClickLifetime, NextAndPreviousHeatKeepTheirScreens)
{
    StartedRace r(4);
    QPointer<frmCarreraVPT> screen = r.screen();
    QPointer<iface::frmInter32> panels = r.run->inter32();
    r.t.dialogs->setDefaultAnswer(mb::Yes);
    EXPECT_TRUE(clickTool(screen, "sigmanga"));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 4);
    EXPECT_TRUE(clickTool(screen, "antemanga"));
    EXPECT_TRUE(clickTool(screen, "antemanga"));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen && panels);
    EXPECT_EQ(r.screen(), screen.data());
    EXPECT_EQ(r.run->inter32(), panels.data());
}

// Opciones > "Salir carrera", Sí, with the mouse on the tool and on the
// menu: the screen and its menu stand until the click has returned; then
// every run window goes.
TEST(ToolClickLifetime, LeavingTheRaceDeletesItsWindowsAfterTheClick)
{
    StartedRace r(10);
    QPointer<frmCarreraVPT> screen = r.screen();
    QPointer<iface::frmInter32> panels = r.run->inter32();
    QAction* exit = screen->tool(QStringLiteral("exit"));
    QToolButton* b = toolButton(screen, exit);
    ASSERT_TRUE(b);
    QMenu* menu = screen->mnuOpciones();
    fromTheLoop([&] { QTest::mouseClick(b, Qt::LeftButton); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    QPointer<QMenu> stands = menu;
    bool stood = false;
    fromTheLoop([&] {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(screen->mnuSalir).center());
        stood = stands && screen && panels;
    });
    EXPECT_TRUE(stood) << "a window was deleted inside the menu's click";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen && !panels; }, 10000));
    EXPECT_FALSE(r.screen());
    EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere cerrar la carrera?"});
}

// The quick race's "Repetir Manga": the same, on the quick race's start.
TEST(ToolClickLifetime, RepeatingAQuickRaceHeatReplacesTheScreenAfterTheClick)
{
    test::Workspace r(test::WholeProgram{});
    RaceRunWindows* run = r.program->runWindows();
    RaceRunLife* life = r.program->runLife();
    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    r.t.dialogs->setDefaultAnswer(mb::No);  // a lost port must never loop on the question
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);
    r.w->tabGeneral->Text2->setText(QStringLiteral("60"));
    ASSERT_TRUE(r.plugLapCounter(pty.slaveName()));
    r.w->showTab(frmConfig::TRapida);
    TabQuickRace& tab = *r.w->tabRapida;
    if (r.w->tool("cancelar")->isEnabled()) vk::test::fireTool(*r.w, "cancelar");
    vk::test::fireTool(*r.w, "nuevo");
    r.type(tab.txtNomCarreraR, QStringLiteral("Rapida"));
    r.type(tab.txtCarrilesR, QStringLiteral("3"));
    r.type(tab.txtMangasR, QStringLiteral("2"));
    r.type(tab.txtCambioCarrilR, QStringLiteral("1,2,3"));
    r.t.dialogs->clear();
    QTest::mouseClick(tab.Command16, Qt::LeftButton);
    QTest::mouseClick(tab.Command18, Qt::LeftButton);
    ASSERT_TRUE(tab.Command17->isEnabled()) << r.shown().join('|').toStdString();
    QTest::mouseClick(tab.Command17, Qt::LeftButton);
    QPointer<frmCarreraVPT> old = run->raceScreen();
    ASSERT_TRUE(old);
    ASSERT_TRUE(vk::test::runNow(r.session).quick());
    const int heat = vk::test::runNow(r.session).MangaEnCurso();

    // (A quick race file made before its heats were finished has no Pasada.)
    {
        auto db = Database::open(r.t.path(QStringLiteral("data/Rapida#.mdb")));
        ASSERT_TRUE(db.ok());
        (void)(*db)->Execute(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    }
    r.t.dialogs->answer(mb::Yes);
    EXPECT_TRUE(clickTool(old, "repmanga")) << "the screen was deleted inside its own click";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !old && run->raceScreen(); }, 10000))
        << bool(old) << bool(run->raceScreen()) << r.shown().join('|').toStdString();
    EXPECT_TRUE(run->raceScreen()->isVisible());
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), heat);
    EXPECT_TRUE(vk::test::runNow(r.session).quick());
    EXPECT_TRUE(life->heatRun());
    r.w->Link().stopTimers();
}

// The timed heat's "Acabar cronometrada", Sí, with the mouse: its screen
// closes itself, and stands until the click has returned.
TEST(ToolClickLifetime, FinishingTheTimedHeatClosesItsScreenAfterTheClick)
{
    RaceRun r(2, 2, QStringLiteral("1,2"));
    r.seedTimedList({"Ana", "Luis", "Pau"}, 2);
    r.sql(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'NO' WHERE Manga = 0"));
    r.tab.cmdCursaTot->click();
    r.t.dialogs->clear();
    r.t.dialogs->setDefaultAnswer(mb::No);  // a missing port's question
    r.tab.btnGOC->click();
    QPointer<frmCrono> crono = r.run->cronoScreen();
    ASSERT_TRUE(crono);
    ASSERT_TRUE(crono->Command2->isEnabled());
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    bool stood = false;
    fromTheLoop([&] {
        QTest::mouseClick(crono->Command2, Qt::LeftButton);
        stood = !crono.isNull();
    });
    EXPECT_TRUE(stood) << "the timed heat's screen was deleted inside its own click";
    ASSERT_TRUE(QTest::qWaitFor([&] { return crono.isNull(); }, 10000));
    EXPECT_EQ(r.run->cronoScreen(), nullptr);
    EXPECT_TRUE(r.tab.btnGOC->isEnabled());
}

}  // namespace tool_click_lifetime_test
