// The 40-panel screen with stand-in panels.
#include "InterfaceTestKit.h"
#include "PanelLibraries.h"
#include "PanelWidgets.h"
#include "VandrelPanels.h"
#include "frmInter32.h"
#include "TestRun.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace inter32_window_test {

using namespace vk;
using namespace vk::iface;
using namespace vk::iface::test;

namespace {

// Gives -1 for a null widget or one that is no LanePanel, since the cast yields null for both. The
// tests expect no -1, so a missing panel fails the comparison and doesn't crash.
int32_t readInt(QWidget* w, const char* name)
{
    auto* p = qobject_cast<panels::LanePanel*>(w);
    return p ? p->read(QString::fromUtf8(name)).value().toInt() : -1;
}

// Both kinds of call go into one list, so their order is checked too. The bars between the parts
// keep the two blanks of the lane box visible.
struct FakeCorrections : CorrectionWindows {
    void showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox) override
    {
        shown << prompt + QLatin1Char('|') + caption + QLatin1Char('|') + laneBox;
    }
    void showPilotChange() override { shown << QStringLiteral("pilots"); }
    QStringList shown;
};

// The defaults give the interface model, a race without teams and Spanish texts. Language, seats,
// port and context are all set before Form_Load, so that the load finds them in place; the panels
// are filled only after it, when they exist.
struct Screen {
    Screen(int lanes, int additional, int model = 2, int kind = 0, uint8_t idioma = 1)
        : libraries(QStringLiteral(VELKOR_TEST_PLUGIN_DIR)), factory(t.app, libraries)
    {
        t.app.Idioma = idioma;
        ActiveRun& run = vk::test::liveRun(session);
        vk::test::facts(run).NumCarriles = lanes;
        vk::test::facts(run).AdicionalsManga = additional;
        w = new frmInter32(t.app, factory);
        w->setSession(&session);
        w->setPort(&port);
        w->setCorrections(&corrections);
        w->setRunClosing(&closing);
        w->setContext(Inter32Context{CounterModel::fromIndex(model), RaceKind::fromIndex(kind)});
        w->Form_Load();
        // What the race screen does at a heat load: seat i on panel i.
        for (int i = 0; i < lanes + additional; ++i) {
            InterfacePanel* p = w->ZelqiInterface1(i);
            p->setCarril(i + 1);
            p->setNombre(QStringLiteral("Piloto %1").arg(i + 1));
            p->setPosicion(i + 1);
            p->setDorsal(100 + i);
            // Ordena hides panels but shows none, so each seat's panel has to be made visible
            // here.
            p->setVisible(true);
        }
        w->show();
    }
    // The window holds pointers to the session, port, corrections and closing objects of this
    // struct, so it is deleted here, before the members go. If it is already gone, the QPointer is
    // null and the delete does nothing.
    ~Screen() { delete w.data(); }
    vk::test::TestApp t;
    RaceSession session;
    panels::PanelLibraries libraries;
    VandrelPanels factory;
    RecordingPort port;
    FakeCorrections corrections;
    RunClosing closing;
    QPointer<frmInter32> w;
};

}  // namespace

TEST(frmInter32, TwelveSeatsOpenTwoColumnsWide)
{
    Screen s(12, 0);
    EXPECT_EQ(s.w->designArea().width(), 7680);
    EXPECT_EQ(s.w->width(), px(7680));
    EXPECT_TRUE(s.w->CmdGo->isVisible()) << "the interface model with more than 8 lanes";
    EXPECT_FALSE(s.w->CmdLapsTime->isVisible());
    EXPECT_FALSE(s.w->Command1->isVisible()) << "not a team race";
    // This call hides the panels from 12 on; those of the seats stay as the constructor left them.
    s.w->Ordena();
    for (int i = 12; i < kPanelCount; ++i) EXPECT_FALSE(s.w->panelWidget(i)->isVisible()) << i;
    EXPECT_TRUE(s.w->panelWidget(11)->isVisible());
    // Every seat's panel lies inside the window.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(QRect(QPoint(0, 0), s.w->size()).contains(s.w->panelWidget(i)->geometry())) << i;
}

TEST(frmInter32, TheRaceTimeBoxAndTheSettingsLabelsUseTheInstalledFaces)
{
    Screen s(12, 0);
    // QFontInfo tells which face is really in use, not which one was asked for, so a font that
    // isn't installed shows up here as its substitute.
    EXPECT_EQ(QFontInfo(s.w->mskTime->font()).family().toStdString(), "DSEG7 Classic") << "the seven-segment face";
    EXPECT_EQ(QFontInfo(s.w->Label1[0]->font()).family().toStdString(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(s.w->Label1[1]->font()).family().toStdString(), "Liberation Sans");
}

TEST(frmInter32, FortySeatsFitFiveColumnsOrScroll)
{
    Screen s(40, 0);
    EXPECT_EQ(s.w->designArea().width(), 19275);
    EXPECT_GE(s.w->designArea().height(), designSlot(7).top + kPanelHeight);
    // The rectangle of the whole scrolled content, not of the part in view, so the panels need not
    // fit the window.
    const QRect area = s.w->scroll->widget()->rect();
    for (int i = 0; i < kPanelCount; ++i)
        EXPECT_TRUE(area.contains(s.w->panelWidget(i)->geometry())) << "panel " << i << " lies in the scrolled area";
    // Panel 39 can be brought into view.
    s.w->scroll->ensureWidgetVisible(s.w->panelWidget(39), 0, 0);
    // The part in view, in the content's own coordinates: with the content scrolled 300 pixels to
    // the right, the viewport's corner maps to x = 300. Panel geometries are in the same
    // coordinates, so the two can be compared.
    const QRect shown(s.w->scroll->widget()->mapFrom(s.w->scroll->viewport(), QPoint(0, 0)),
                      s.w->scroll->viewport()->size());
    EXPECT_TRUE(shown.contains(s.w->panelWidget(39)->geometry()));
}

TEST(frmInter32, OrdenaPassesAndTheEndColour)
{
    Screen s(12, 0);
    s.w->ZelqiInterface1(5)->setPosicion(1);
    // Seat 8 still has position 9 as well, and no seat has position 6 any more. The slot follows
    // from the position itself: a ranking would count seat 0 as eighth and put it in slot 7.
    s.w->ZelqiInterface1(0)->setPosicion(9);
    s.w->Ordena();
    EXPECT_EQ(s.w->panelWidget(5)->pos(), QPoint(px(60), px(540)));
    EXPECT_EQ(s.w->panelWidget(0)->pos(), QPoint(px(3900), px(540)));

    // The lap time equals the best time, 4512, which is what makes the panel's Fast take it.
    s.w->showPass({4512, 3, 4512, 2}, 5);
    QWidget* p = s.w->panelWidget(5);
    EXPECT_EQ(readInt(p, "Vueltas"), 3);
    EXPECT_EQ(readInt(p, "Fast"), 4512);
    EXPECT_EQ(readInt(p, "VueltasPasada"), 2);
    EXPECT_TRUE(qobject_cast<panels::LanePanel*>(p)->read(QStringLiteral("Activado")).value().toBool());
    s.w->CanviColorPilot();
    // The loop covers the panels without a seat too. The colour has three equal parts, so the
    // order of red and blue makes no difference to it.
    for (int i = 0; i < kPanelCount; ++i) EXPECT_EQ(readInt(s.w->panelWidget(i), "ColorFondoPiloto"), 0x404040) << i;
}

TEST(frmInter32, KeysAndPilotChange)
{
    // Ten lanes would be enough for the front panel, so it is the model, 1 here, that keeps CmdGo
    // hidden. Kind 8 is a team race, which brings up the pilot change button.
    Screen s(10, 0, 1, 8);
    EXPECT_TRUE(s.w->Command1->isVisible()) << "a team race";
    EXPECT_EQ(s.w->Command1->text(), QStringLiteral("Cambio Piloto"));
    EXPECT_FALSE(s.w->CmdGo->isVisible()) << "front panel only with the interface model";
    s.w->Command1->click();
    s.w->activateWindow();
    QTest::keyClick(s.w, Qt::Key_Plus);
    QTest::keyClick(s.w, Qt::Key_Minus);
    // A key with no correction: the list below has to end after plus and minus.
    QTest::keyClick(s.w, Qt::Key_A);
    EXPECT_EQ(s.corrections.shown,
              (QStringList{QStringLiteral("pilots"),
                           QStringLiteral("Entre el carril en el que sumar una vuelta.|++++++++++|  "),
                           QStringLiteral("Entre el carril en el que restar una vuelta.|----------|  ")}));

    // The same window in language 2; the texts are chosen at the load, so this takes a second
    // screen.
    Screen e(10, 0, 1, 2, 2);
    EXPECT_EQ(e.w->Command1->text(), QStringLiteral("Change Pilot"));
    EXPECT_EQ(e.w->Mensajes.value(1), QStringLiteral("Enter lane to add lap."));
}

TEST(frmInter32, ClosingHidesUntilTheRaceScreenCloses)
{
    Screen s(12, 0);
    s.w->CmdGo->click();
    // close() gives false because the window refuses to close and only hides. No time has been run
    // since the click, so running() is already true during the start delay.
    EXPECT_FALSE(s.w->close());
    EXPECT_FALSE(s.w->isVisible());
    EXPECT_TRUE(s.w->clock().running()) << "the race goes on hidden";
    s.w->show();
    EXPECT_TRUE(s.w->panelWidget(3)->isVisible()) << "shown again with the panels as they were";

    // The window shares this object with the fixture; once it is told to close for good, the next
    // close() is accepted.
    s.closing.closeForGood();
    EXPECT_TRUE(s.w->close());
}

TEST(frmInter32, FrontPanelRunsTheClockWithRepeats)
{
    Screen s(16, 0);
    s.w->CmdGo->click();
    EXPECT_FALSE(s.w->frmPan->isVisible());
    EXPECT_EQ(s.w->timers().timer(StartDelay)->interval(), 2000);
    vk::test::runFor(s.t, 2000);  // the start delay
    vk::test::runFor(s.t, 5000);
    // Seven seconds have been run, but the title shows five: the two of the start delay don't
    // count as race time.
    EXPECT_EQ(s.w->windowTitle(), QStringLiteral("00:05"));
    // The same button ends a race that is running, and that starts the repeats of the end every
    // 500 ms.
    s.w->CmdGo->click();
    EXPECT_TRUE(s.w->timers().timer(FinRepeat)->isActive());
    EXPECT_EQ(s.w->timers().timer(FinRepeat)->interval(), 500);
    vk::test::runFor(s.t, 500);  // the first repeat of the end
    // The label's text is written although the label stays hidden, so the test can read the count
    // of repeats from it.
    EXPECT_EQ(s.w->Label5->text(), QStringLiteral("Envio Fin1"));
    EXPECT_FALSE(s.w->Label5->isVisible());
}

// ---- with the panels of the library Vandrel --------------------------------

namespace {

// `atLoad`: the answers to the boxes the load shows.
struct VandrelScreen {
    // The answers are queued first, because the boxes come up while Form_Load runs. Unlike Screen,
    // this one sets no port, corrections or closing object and never shows the window, so its
    // tests read places and values, not what is visible on the screen.
    explicit VandrelScreen(const QString& folder, const QList<int>& atLoad = {}, int seats = 12)
        : libraries(folder), source(t.app, libraries)
    {
        for (int a : atLoad) t.dialogs->answer(a);
        vk::test::liveFacts(session).NumCarriles = seats;
        w = new frmInter32(t.app, source);
        w->setSession(&session);
        w->setContext(Inter32Context{CounterModel::Interface, RaceKind::TimePilots});
        w->Form_Load();
    }
    // The window goes before the session and the panel source it was given. A test may delete it
    // earlier: the QPointer is null then, and this does nothing.
    ~VandrelScreen() { delete w.data(); }
    vk::test::TestApp t;
    RaceSession session;
    panels::PanelLibraries libraries;
    VandrelPanels source;
    QPointer<frmInter32> w;
};

}  // namespace

TEST(frmInter32Vandrel, PassesOrdenaAndColourReachTheLibrarysPanels)
{
    VandrelScreen s(QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
    ASSERT_TRUE(s.t.dialogs->shown().isEmpty()) << s.t.dialogs->texts().join('\n').toStdString();
    for (int i = 0; i < 12; ++i) {
        InterfacePanel* p = s.w->ZelqiInterface1(i);
        p->setCarril(i + 1);
        p->setNombre(QStringLiteral("Piloto %1").arg(i + 1));
        // The positions run backwards: seat 11 gets 1 and seat 3 gets 9, so a panel left in its
        // seat's own slot would be noticed.
        p->setPosicion(12 - i);
        p->setVisible(true);
    }
    // Read back through the interface, so the value has gone to the library's panel and returned.
    EXPECT_EQ(s.w->ZelqiInterface1(4)->Carril(), 5);
    EXPECT_EQ(s.w->ZelqiInterface1(4)->Nombre(), QStringLiteral("Piloto 5"));
    s.w->Ordena();
    EXPECT_EQ(s.w->panelWidget(11)->pos(), QPoint(px(60), px(540))) << "position 1 top left";
    EXPECT_EQ(s.w->panelWidget(3)->pos(), QPoint(px(3900), px(540))) << "position 9 tops the second column";

    s.w->showPass({12345, 7, 12345, 3}, 2);
    QWidget* p2 = s.w->panelWidget(2);
    EXPECT_EQ(readInt(p2, "Vueltas"), 7);
    EXPECT_EQ(readInt(p2, "Tiempo"), 12345);
    EXPECT_EQ(readInt(p2, "Fast"), 12345);
    EXPECT_EQ(readInt(p2, "VueltasPasada"), 3);
    EXPECT_EQ(qobject_cast<panels::LanePanel*>(p2)->read(QStringLiteral("Activado")).value().toBool(), true);
    s.w->CanviColorPilot();
    // Panel 39 has no seat in this race of twelve and is coloured all the same.
    EXPECT_EQ(readInt(s.w->panelWidget(39), "ColorFondoPiloto"), 0x404040);
    EXPECT_TRUE(s.t.dialogs->shown().isEmpty());
}

TEST(frmInter32Vandrel, AMissingLibraryIsReportedOnceAndTheScreenWorksWithoutPanels)
{
    // Declared before the screen, so the folder outlives the libraries that were pointed at it.
    QTemporaryDir empty;
    VandrelScreen s(empty.path(), {mb::OK});
    EXPECT_EQ(s.t.dialogs->shown().size(), 1);
    EXPECT_EQ(s.w->panelWidget(0), nullptr);
    // ZelqiInterface1 still gives something to call when there is no panel widget, so the race
    // code needs no check of its own here. The four calls must neither crash nor show another box:
    // only one answer was queued.
    s.w->ZelqiInterface1(0)->setPosicion(1);
    s.w->Ordena();
    s.w->showPass({1, 1, 0, 1}, 0);
    s.w->CanviColorPilot();
    EXPECT_EQ(s.t.dialogs->shown().size(), 1);
}

// Deleting the screen deletes its panels, and their going sends events that
// may reach the screen again (the classification through its panels, a seat
// change): the screen hands out no panel by then, never one already gone.
TEST(frmInter32Vandrel, WhileItsPanelsGoTheScreenHandsOutNoPanel)
{
    VandrelScreen s(QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
    ASSERT_TRUE(s.w->panelWidget(0));
    // A second guarded pointer for the slot below; it turns null when the screen is gone, and the
    // slot then leaves without touching it.
    QPointer<frmInter32> screen = s.w;
    int asked = 0;
    int found = 0;
    QObject::connect(s.w->panelWidget(0), &QObject::destroyed, [&] {
        // Counted before the check on `screen`, so the test knows the signal came even if the slot
        // returns at once.
        ++asked;
        if (!screen) return;
        for (int i = 0; i < 40; ++i)
            if (InterfacePanel* p = screen->ZelqiInterface1(i)) {
                p->setPosicion(i + 1);
                ++found;
            }
        // With no panel handed out, these three have to do nothing; reaching for one already
        // deleted would crash here.
        screen->Ordena();
        screen->CanviColorPilot();
        screen->showPass({5183, 2, 5183, 2}, 1);
    });
    // Deletes the screen while the locals the slot uses by reference are still alive. It also sets
    // s.w to null, so the fixture's destructor doesn't delete the window twice.
    delete s.w.data();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(found, 0);
}

}  // namespace inter32_window_test
