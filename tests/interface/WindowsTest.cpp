// The 8-lane screen driven as the operator drives it.
#include "InterfaceTestKit.h"
#include "PanelWidgets.h"
#include "frmInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace windows_test {

using namespace vk;
using namespace vk::iface;
using namespace vk::iface::test;

namespace {

// Answers for the other windows of the run with preset values and counts the calls, so a test can
// tell how far a close got: the rule, the question, or the closing itself.
struct FakeRunWindows : RunWindows {
    bool mayCloseRun(const QObject*) override
    {
        ++ruled;
        return letGo;
    }
    bool askBeforeClosing(const QObject*) override
    {
        ++asked;
        return agree;
    }
    void CerrarCarrera() override { ++calls; }
    int ruled = 0;
    int asked = 0;
    int calls = 0;
    bool letGo = true;  // the other windows' own rules
    bool agree = true;  // their questions
};

// Shows a loaded screen with its port and run windows attached, as most tests here need it.
struct Screen {
    explicit Screen(uint8_t idioma = 1)
    {
        t.app.Idioma = idioma;
        w = new frmInterface(t.app);
        w->setPort(&port);
        w->setRunWindows(&windows);
        w->Form_Load();
        w->show();
    }
    // The screen goes before the members it points to, since a destructor's body runs ahead of
    // their destruction. If the screen was already deleted, the QPointer is null and the delete
    // does nothing.
    ~Screen() { delete w.data(); }
    vk::test::TestApp t;
    RecordingPort port;
    FakeRunWindows windows;
    QPointer<frmInterface> w;
};

}  // namespace

TEST(frmInterface, KeysDriveTheEditorAndTheClock)
{
    Screen s;
    EXPECT_EQ(s.w->windowTitle(), QStringLiteral("KorvatINTERFACE - 1"));
    EXPECT_EQ(s.w->Label1[0]->text(), QStringLiteral("P-TI"));
    EXPECT_EQ(s.w->Label1[1]->text(), QStringLiteral("00.03.0"));
    EXPECT_FALSE(s.w->CmdPause->isEnabled());

    s.w->Cmd0000->click();
    EXPECT_TRUE(s.w->mskTime->isVisible());
    EXPECT_EQ(s.w->mskTime->selectedText(), QStringLiteral("0")) << "the tens of seconds";
    // Qt counts from 0, so 6 is the seventh character, the one the editor's rules call place 7.
    EXPECT_EQ(s.w->mskTime->selectionStart(), 6);
    EXPECT_TRUE(s.w->timers().timer(EditTimer)->isActive());
    s.w->Cmd09->click();
    EXPECT_EQ(s.w->mskTime->text(), QStringLiteral("00.03.1"));
    EXPECT_EQ(s.w->mskTime->selectionStart(), 6);
    // Neither a digit nor Backspace may change the box. The value must change through the buttons
    // alone, or the box and TiempoCarrera would drift apart.
    QTest::keyClicks(s.w->mskTime, QStringLiteral("7"));
    QTest::keyClick(s.w->mskTime, Qt::Key_Backspace);
    EXPECT_EQ(s.w->mskTime->text(), QStringLiteral("00.03.1")) << "typed keys never reach a box";
    EXPECT_EQ(s.t.app.run.TiempoCarrera, QStringLiteral("00.03.1"));

    s.w->CmdGo->click();
    EXPECT_FALSE(s.w->mskTime->isVisible()) << "go! ends the edit";
    EXPECT_EQ(s.w->CmdGo->text(), QStringLiteral("stop!"));
    EXPECT_FALSE(s.w->CmdMode->isEnabled());
    EXPECT_TRUE(s.w->CmdPause->isEnabled());
    EXPECT_TRUE(s.w->timers().timer(StartDelay)->isActive());
    EXPECT_EQ(s.w->timers().timer(StartDelay)->interval(), 3000);
    // Starting sends two commands at once, three frames each, before the start delay has run out.
    EXPECT_EQ(s.port.codes(), (QList<int>{0xAA, 0xAA, 0xAA, 0xA0, 0xA0, 0xA0}));

    vk::test::runFor(s.t, 3000);  // the start delay
    EXPECT_FALSE(s.w->timers().timer(StartDelay)->isActive());
    EXPECT_TRUE(s.w->timers().timer(iface::ClockTimer)->isActive());
    // The race clock starts after the start delay, so the title counts these 61 seconds alone:
    // 01:01.
    vk::test::runFor(s.t, 61000);
    EXPECT_EQ(s.w->windowTitle(), QStringLiteral("01:01"));

    s.w->CmdPause->click();
    EXPECT_TRUE(s.w->Sh[0]->isVisible() && s.w->Sh[1]->isVisible());
    EXPECT_FALSE(s.w->CmdGo->isEnabled());
    s.w->CmdPause->click();
    vk::test::runFor(s.t, 3000);  // the start delay after the pause
    s.w->CmdGo->click();
    EXPECT_EQ(s.w->CmdGo->text(), QStringLiteral("go!"));
    EXPECT_FALSE(s.w->Sh[0]->isVisible());
    EXPECT_TRUE(s.w->CmdMode->isEnabled());
    // Skips the six frames of the start checked above. What remains comes from the pause, the
    // resume and the stop, in that order, each command sent three times.
    EXPECT_EQ(s.port.codes().mid(6), (QList<int>{0xA5, 0xA5, 0xA5, 0xA6, 0xA6, 0xA6, 0xA4, 0xA4, 0xA4}));
    EXPECT_TRUE(s.t.dialogs->shown().isEmpty());
}

// Two lanes pass one second apart, so that at each step one lane's switch is due while the other's
// is still running. That would show a timer shared between lanes.
TEST(frmInterface, PassesShowTheirTimeForTwoSecondsThenTheLapCount)
{
    Screen s;
    s.w->CmdGo->click();
    // Lane 1 passes, lane 0 a second later.
    s.w->TiempoInterface(QStringLiteral("5.123"), QStringLiteral("007"), QStringLiteral("5.123"), 1);
    vk::test::runFor(s.t, 1000);
    s.w->TiempoInterface(QStringLiteral("99.99.999"), QStringLiteral("1"), QStringLiteral("99.99.999"), 0);
    // The time "99.99.999" is not shown as such; the lane displays "-" until its lap count takes
    // over.
    EXPECT_EQ(s.w->Label1[0]->text(), QStringLiteral("-"));
    EXPECT_EQ(s.w->Label1[1]->text(), QStringLiteral("5.123"));
    const vk::ClockTimer* lane1 = s.w->timers().timer(LaneSwitch + 1);
    EXPECT_TRUE(lane1->isActive());
    EXPECT_EQ(lane1->interval(), 2000);
    vk::test::runFor(s.t, 1000);  // lane 1's two seconds are up
    // The lap count arrives as "007" and is shown without its leading zeros.
    EXPECT_EQ(s.w->Label1[1]->text(), QStringLiteral("7"));
    EXPECT_FALSE(lane1->isActive());
    EXPECT_EQ(s.w->Label1[0]->text(), QStringLiteral("-"));
    EXPECT_TRUE(s.w->timers().timer(LaneSwitch + 0)->isActive()) << "each lane switches on its own";
    // Three seconds after the start lane 0 has had its own two seconds, having passed at one
    // second.
    vk::test::runFor(s.t, 1000);
    EXPECT_EQ(s.w->Label1[0]->text(), QStringLiteral("1"));

    s.t.dialogs->answer(mb::OK);
    // The screen has lanes 0 to 7, so a pass on lane 9 is reported in a message box.
    s.w->TiempoInterface(QStringLiteral("5.000"), QStringLiteral("2"), {}, 9);
    EXPECT_EQ(s.t.dialogs->shown().size(), 1);

    s.w->setLamp(0, true);
    EXPECT_TRUE(s.w->Sh[0]->isVisible());
    // This code turns off the first lamp, lit just above by setLamp, and lights the second.
    s.w->phaseLamps(0xA3);
    EXPECT_FALSE(s.w->Sh[0]->isVisible());
    EXPECT_TRUE(s.w->Sh[1]->isVisible());
}

TEST(frmInterface, ClosingIsRefusedWhileTheClockRunsAndAsksOtherwise)
{
    Screen s;
    s.w->CmdGo->click();
    EXPECT_FALSE(s.w->close());
    EXPECT_TRUE(s.t.dialogs->shown().isEmpty()) << "refused without a message";
    // The second click stops the race, so the closes below reach the question instead of being
    // refused outright.
    s.w->CmdGo->click();

    s.t.dialogs->answer(mb::No);
    EXPECT_FALSE(s.w->close());
    ASSERT_EQ(s.t.dialogs->shown().size(), 1);
    EXPECT_EQ(s.t.dialogs->shown()[0].text, QStringLiteral("Se cerrarán todas las pantallas de carrera, quiere continuar?"));
    EXPECT_EQ(s.t.dialogs->shown()[0].buttons(), mb::YesNo);
    EXPECT_TRUE(s.t.dialogs->shown()[0].title.isEmpty());
    EXPECT_EQ(s.t.app.Respuesta, mb::No);
    EXPECT_EQ(s.windows.calls, 0);

    s.t.dialogs->answer(mb::Yes);
    EXPECT_TRUE(s.w->close());
    // Still 1 after two closes that asked: the No given to this screen's own question kept the
    // first from reaching the other windows.
    EXPECT_EQ(s.windows.asked, 1) << "the other windows are asked before the teardown";
    EXPECT_EQ(s.windows.calls, 1) << "every run window closes";
}

// The run's windows close together or not at all: a window of the run that
// stays by its own rule (the race screen during a heat) refuses the close
// before any question; one whose question is answered No refuses it after
// this screen's Yes. A screen the operator does not see asks nothing.
TEST(frmInterface, TheOtherRunWindowsKeepItOrLetItGo)
{
    struct Case {
        const char* what;
        bool letGo, agree, shown;
        int answer;  // this screen's question; 0: none asked
        bool closes;
    };
    const Case cases[] = {
        {"the race screen runs a heat", false, true, true, 0, false},
        {"another window's question: No", true, false, true, mb::Yes, false},
        {"all agree", true, true, true, mb::Yes, true},
        {"hidden, closed by the program", true, true, false, 0, true},
    };
    // Each case makes one close on a fresh screen, so the counters of the fake start at 0 and can
    // be compared directly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        if (!c.shown) s.w->hide();
        s.windows.letGo = c.letGo;
        s.windows.agree = c.agree;
        // An answer is prepared only where a question is expected; the number of dialogs shown is
        // compared below.
        if (c.answer) s.t.dialogs->answer(c.answer);
        EXPECT_EQ(s.w->close(), c.closes);
        EXPECT_EQ(s.t.dialogs->shown().size(), c.answer ? 1 : 0);
        // The rule of the other windows is consulted exactly once in every case, also when the
        // screen is hidden.
        EXPECT_EQ(s.windows.ruled, 1);
        // The other windows' questions come only if their rule lets go and this screen has either
        // got its Yes or, being hidden, had nothing to ask. For the first case that gives 0, for
        // the other three 1.
        EXPECT_EQ(s.windows.asked, c.letGo && (c.answer == mb::Yes || !c.shown) ? 1 : 0);
        EXPECT_EQ(s.windows.calls, c.closes ? 1 : 0);
        if (!c.closes) {
            EXPECT_TRUE(s.w->isVisible());
        }
    }
}

// A teardown asks nothing: the question is put ahead of it, and the close
// that follows takes that answer; a close not asked ahead goes without a
// question. While the clock runs nothing is asked and the close stays refused.
TEST(frmInterface, TheTeardownsCloseTakesTheAnswerGivenAhead)
{
    Screen s;
    s.w->CmdGo->click();
    // While the clock runs this asks nothing, and the close that follows is refused even though
    // closeUnasked was called.
    s.w->askCloseAhead();
    s.w->closeUnasked();
    EXPECT_FALSE(s.w->close());
    EXPECT_TRUE(s.t.dialogs->shown().isEmpty());
    s.w->CmdGo->click();

    s.t.dialogs->answer(mb::No);
    s.w->askCloseAhead();
    ASSERT_EQ(s.t.dialogs->shown().size(), 1);
    // Makes the next close go without its own question and use the answer already given, here No,
    // so the number of dialogs stays at 1.
    s.w->closeUnasked();
    EXPECT_FALSE(s.w->close()) << "the answer given ahead: No";
    EXPECT_EQ(s.t.dialogs->shown().size(), 1);

    // The answer held for that close only; an answer no close took is dropped.
    s.t.dialogs->answer(mb::Yes);
    s.w->askCloseAhead();
    // Drops the Yes before a close could use it. The next close therefore asks again and gets No,
    // which brings the dialogs to three: the first No, the dropped Yes and this one.
    s.w->forgetCloseAnswer();
    s.t.dialogs->answer(mb::No);
    EXPECT_FALSE(s.w->close()) << "asked again";
    EXPECT_EQ(s.t.dialogs->shown().size(), 3);

    // No answer is waiting this time, so the close goes through without a question and the run
    // windows are closed once.
    s.w->closeUnasked();
    EXPECT_TRUE(s.w->close());
    EXPECT_EQ(s.t.dialogs->shown().size(), 3) << "no question inside the teardown";
    EXPECT_EQ(s.windows.calls, 1);
}

TEST(frmInterface, CloseQuestionInEachLanguage)
{
    // Language 2 has its own text. Language 0 has none, yet the question is still put, with an
    // empty text.
    const std::pair<uint8_t, const char*> cases[] = {
        {2, "They will close all the race screens, Do you want continue?"}, {0, ""}};
    for (const auto& [idioma, text] : cases) {
        Screen s(idioma);
        s.t.dialogs->answer(mb::No);
        s.w->close();
        ASSERT_EQ(s.t.dialogs->shown().size(), 1);
        EXPECT_EQ(s.t.dialogs->shown()[0].text, QString::fromUtf8(text));
    }
}

// loaded() only looks a screen up, while PantallasInterface() creates it on first use and then
// returns the same one. Ports 0 to 3 are covered, and 4 gives null.
TEST(frmInterface, OneScreenPerPortLoadedOnFirstUse)
{
    vk::test::TestApp t;
    InterfaceScreens screens(t.app);
    EXPECT_EQ(screens.loaded(0), nullptr);
    frmInterface* a = screens.PantallasInterface(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(screens.PantallasInterface(0), a);
    EXPECT_NE(screens.PantallasInterface(3), a);
    EXPECT_EQ(screens.PantallasInterface(4), nullptr);
    // Deleting a screen from outside is allowed: the lookup for port 0 returns null afterwards
    // instead of the old pointer.
    delete screens.loaded(3);
    delete a;
    EXPECT_EQ(screens.loaded(0), nullptr);
}

}  // namespace windows_test
