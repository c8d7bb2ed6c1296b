// The interface race clock on a hand-moved clock.
#include "InterfaceClock.h"
#include "InterfaceTestKit.h"
#include "SettingsEditor.h"
#include "TestRun.h"
#include "RaceSession.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace clock_test {

using namespace vk;
using namespace vk::iface;
using namespace vk::iface::test;

namespace {

// The frames as text, in the form in which port.hex() gives them back. The tests wrap them in
// repeated(), because one command goes out as three equal frames.
const QString kStart = QStringLiteral("E0 01 15 04 00 00 00 00 A0 00 00 00 00 00 00 00 00 00 BA 00 EB");
const QString kFin = QStringLiteral("E0 02 15 04 00 00 00 00 A4 00 00 00 00 00 00 00 00 00 BF 00 EB");
const QString kPt = QStringLiteral("E0 06 15 04 00 00 00 00 AA 01 00 00 00 00 00 00 00 00 CA 00 EB");
const QString kPause = QStringLiteral("E0 03 15 04 00 00 00 00 A5 00 00 00 00 00 00 00 00 00 C1 00 EB");
const QString kEndPause = QStringLiteral("E0 04 15 04 00 00 00 00 A6 00 00 00 00 00 00 00 00 00 C3 00 EB");

// Stands in for the race screen. It keeps every text it is given, so a test can count the updates
// as well as read the last one, and `loaded` lets a test close the screen.
struct FakeRace : RaceScreenClock {
    bool raceScreenLoaded() const override { return loaded; }
    void setRaceClockText(const QString& text) override { texts << text; }
    bool loaded = true;
    QStringList texts;
};

// Builds the panel, editor, clock, port and race screen with their timers on one test clock. Tests
// press the buttons through `clock`, let time pass with the helpers, then look at the panel and
// the recorded frames.
struct Rig {
    explicit Rig(ScreenKind kind = ScreenKind::EightLane) : panel(kind), editor(t.app, panel), clock(t.app, panel, editor)
    {
        editor.load();
        // The port and the race screen are declared after the clock, so they do not exist yet
        // while the clock is constructed. They are handed over here in the body, when all members
        // are ready.
        clock.setPort(&port);
        clock.setRaceScreen(&race);
        clock.setSession(&session);
        // The screens' clock moves the run's clock: a run is on.
        vk::test::liveRun(session);
    }
    // `n` seconds pass on the test's clock; the clock's ticks that are on come.
    void second(int n = 1) { vk::test::runFor(t, 1000 * n); }
    // The start delay passes: 3 s on the 8-lane screen, 2 s on the 40-panel one.
    void startDelay()
    {
        // The delay must be running before and over afterwards, so a test cannot pass over a
        // missing delay. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(panel.timer(StartDelay));
        vk::test::runFor(t, panel.eightLane() ? 3000 : 2000);
        ASSERT_FALSE(panel.timer(StartDelay)) << "the start delay is over";
    }
    // The time of one repeat of the pause or the end: half a second.
    void repeat() { vk::test::runFor(t, 500); }
    // The order of the members matters: the panel, the editor and the clock are built in this
    // order and the later ones take references to the earlier. The timers come last and are
    // destroyed first, before the objects they were given.
    vk::test::TestApp t;
    RaceSession session;
    FrontPanel panel;
    SettingsEditor editor;
    InterfaceClock clock;
    RecordingPort port;
    FakeRace race;
    std::unique_ptr<PanelTimers> timers = ruleTimers(t.app, panel, &editor, &clock);
};

}  // namespace

TEST(InterfaceClock, ClockTextsAndRaceSeconds)
{
    // The form with hours starts only above 3600: 3600 is still "60:00" and 3601 is "01:00:01". As
    // an example, 3725 is 3600 + 2 * 60 + 5, so "01:02:05".
    const std::pair<int64_t, const char*> texts[] = {
        {0, "00:00"}, {7, "00:07"}, {59, "00:59"}, {60, "01:00"}, {90, "01:30"},
        {3599, "59:59"}, {3600, "60:00"}, {3601, "01:00:01"}, {3725, "01:02:05"}, {36000 * 3, "30:00:00"}};
    for (const auto& [s, text] : texts) EXPECT_EQ(clockText(s), QLatin1String(text)) << s;

    // The last part counts tens of seconds: "01.00.5" is 3600 + 5 * 10 = 3650. Each part must be a
    // number, so letters, an empty last part and a lone minus sign all give TypeMismatch.
    EXPECT_EQ(raceSeconds(QStringLiteral("00.03.0")).value(), 180);
    EXPECT_EQ(raceSeconds(QStringLiteral("01.00.5")).value(), 3650);
    EXPECT_EQ(raceSeconds(QStringLiteral("29.59.9")).value(), 29 * 3600 + 59 * 60 + 90);
    for (const char* bad : {"0a.03.0", "00.0x.0", "00.03.", "", "00.03.-"})
        EXPECT_EQ(raceSeconds(QLatin1String(bad)).error().number, err::TypeMismatch) << bad;
}

TEST(InterfaceClock, ARaceRunsItsTimeAndEndsByItself)
{
    Rig r;
    // A start on the 8-lane screen adds its 3 seconds to what the run has already gathered, so 5
    // becomes 8 below.
    vk::test::liveFacts(r.session).SegundosAcumulados = 5;
    r.panel.mskTime.visible = true;  // an edit in progress ends first
    r.clock.CmdGo_Click();
    EXPECT_FALSE(r.panel.mskTime.visible);
    EXPECT_EQ(r.port.hex(), repeated(kPt) + repeated(kStart)) << "Pt, then Start, each three times";
    EXPECT_EQ(r.panel.CmdGo.caption, QStringLiteral("stop!"));
    EXPECT_EQ(r.panel.CmdGo.color, colour::Green);
    EXPECT_TRUE(r.panel.CmdPause.enabled);
    EXPECT_FALSE(r.panel.CmdMode.enabled);
    EXPECT_FALSE(r.panel.CmdLapsTime.enabled);
    EXPECT_EQ(vk::test::liveRun(r.session).SegundosAcumulados(), 8);
    EXPECT_EQ(r.clock.SegundosCarrera(), 180);
    for (const QString& s : r.panel.Label1) EXPECT_EQ(s, QStringLiteral("-"));
    EXPECT_FALSE(r.panel.timer(iface::ClockTimer)) << "the clock waits for the start delay";

    r.startDelay();
    EXPECT_TRUE(r.panel.timer(iface::ClockTimer));
    r.second(59);
    EXPECT_EQ(r.panel.caption, QStringLiteral("00:59"));
    r.second();
    EXPECT_EQ(r.panel.caption, QStringLiteral("01:00"));
    EXPECT_EQ(r.race.texts.last(), QStringLiteral("01:00"));
    // Cleared so that only frames sent near the end are seen. So far 59 + 1 seconds have run; with
    // the next 119 that makes 179, one short of the race time of 180, and nothing may be sent yet.
    r.port.clear();
    r.second(119);
    EXPECT_TRUE(r.port.writes.isEmpty());
    EXPECT_TRUE(r.clock.running());
    r.second();
    EXPECT_EQ(r.port.hex(), repeated(kFin)) << "the end of the race time sends Fin as a stop would";
    EXPECT_FALSE(r.clock.running());
    EXPECT_FALSE(r.panel.timer(iface::ClockTimer));
    EXPECT_EQ(r.panel.CmdGo.caption, QStringLiteral("go!"));
    EXPECT_EQ(r.panel.CmdGo.color, colour::Yellow);
    EXPECT_TRUE(r.panel.CmdMode.enabled);
    EXPECT_FALSE(r.panel.CmdPause.enabled);
    EXPECT_FALSE(r.panel.timer(FinRepeat)) << "the 8-lane screen does not repeat";
    EXPECT_EQ(r.panel.caption, QStringLiteral("03:00")) << "the caption keeps the last time";
    EXPECT_TRUE(r.t.dialogs->shown().isEmpty());
}

TEST(InterfaceClock, APauseAddsItsSecondsAndTheStartDelay)
{
    Rig r;
    r.clock.CmdGo_Click();
    r.startDelay();
    r.second(30);
    r.port.clear();
    r.clock.CmdPause_Click();
    EXPECT_EQ(r.port.hex(), repeated(kPause));
    EXPECT_TRUE(r.panel.Sh0 && r.panel.Sh1);
    EXPECT_FALSE(r.panel.CmdGo.enabled);
    EXPECT_EQ(r.panel.CmdGo.color, colour::Grey);
    EXPECT_FALSE(r.panel.timer(iface::ClockTimer));
    // These 10 seconds of pause and the 3 of the start delay after the resume make the 13 expected
    // in SegundosPausa.
    r.second(10);
    r.port.clear();
    r.clock.CmdPause_Click();
    EXPECT_EQ(r.port.hex(), repeated(kEndPause));
    EXPECT_TRUE(r.panel.CmdGo.enabled);
    EXPECT_TRUE(r.panel.Sh0) << "the lamps keep their state";
    r.startDelay();
    EXPECT_EQ(r.t.app.run.SegundosPausa, 13);
    r.second();
    EXPECT_EQ(r.panel.caption, QStringLiteral("00:31")) << "the clock resumes where it stopped";
    // 30 + 1 + 148 gives 179 seconds of racing, so the clock still runs. The next second ends it,
    // which shows that the 13 paused seconds are not taken from the race time.
    r.second(148);
    EXPECT_TRUE(r.clock.running());
    r.second();
    EXPECT_FALSE(r.clock.running()) << "race time plus paused seconds";
}

TEST(InterfaceClock, StopByHandAndTagsThatAreNeither)
{
    Rig r;
    r.clock.CmdGo_Click();
    r.startDelay();
    r.port.clear();
    // Set by hand to show that a stop puts the lamp out, whereas a resume leaves the lamps as they
    // are.
    r.panel.Sh0 = true;
    r.clock.CmdGo_Click();
    EXPECT_EQ(r.port.hex(), repeated(kFin));
    EXPECT_FALSE(r.panel.Sh0);
    EXPECT_FALSE(r.panel.timer(iface::ClockTimer));

    r.port.clear();
    // The clicks go by the tag of the button. A value that stands for neither state must send
    // nothing.
    r.panel.CmdGo.tag = QStringLiteral("x");
    r.panel.CmdPause.tag = QStringLiteral("x");
    r.clock.CmdGo_Click();
    r.clock.CmdPause_Click();
    EXPECT_TRUE(r.port.writes.isEmpty());
}

TEST(InterfaceClock, AFailedStartRollsBackAndIsReportedOnce)
{
    Rig r;
    vk::test::liveFacts(r.session).SegundosAcumulados = 2;
    // Attempts count from 0: 0 to 2 are the frames of Pt, 3 is the first frame of Start and 4 the
    // second, where the failure begins.
    r.port.failFrom = 4;  // Pt goes out, Start fails on its second frame
    // The answer is queued before the click because the message appears while the click is being
    // handled.
    r.t.dialogs->answer(mb::OK);
    r.clock.CmdGo_Click();
    EXPECT_EQ(r.t.dialogs->shown().size(), 1);
    EXPECT_FALSE(r.clock.running());
    EXPECT_EQ(r.panel.CmdGo.caption, QStringLiteral("go!"));
    EXPECT_TRUE(r.panel.CmdMode.enabled);
    EXPECT_FALSE(r.panel.CmdPause.enabled);
    EXPECT_FALSE(r.panel.timer(StartDelay));
    // Back to 2: the seconds that a start adds must not remain when the start fails.
    EXPECT_EQ(vk::test::liveRun(r.session).SegundosAcumulados(), 2);

    // The race time is read before anything is sent, so a bad one leaves the port without a single
    // attempt.
    r.t.app.run.TiempoCarrera = QStringLiteral("0x.03.0");
    r.port.clear();
    r.t.dialogs->answer(mb::OK);
    r.clock.CmdGo_Click();
    EXPECT_EQ(r.port.attempts, 0) << "a race time that is no number sends nothing";
    EXPECT_EQ(r.t.dialogs->shown().size(), 2);
}

TEST(InterfaceClock, AFailedEndInTheTickIsReportedOnceAndStopsTheClock)
{
    Rig r;
    // One unit of the last part is 10 seconds, so this race ends at the tenth tick.
    r.t.app.run.TiempoCarrera = QStringLiteral("00.00.1");
    r.clock.CmdGo_Click();
    r.startDelay();
    r.port.failFrom = 0;
    r.t.dialogs->answer(mb::OK);
    // Runs 5 seconds past the failed end. A clock that kept ticking would try again and show
    // further messages, so the single message proves that the timer was stopped.
    r.second(15);
    EXPECT_EQ(r.t.dialogs->shown().size(), 1);
    EXPECT_FALSE(r.panel.timer(iface::ClockTimer));
    EXPECT_TRUE(r.clock.running()) << "stop! stays, so the end can be sent again";
    // A negative value switches the failures off, so the second click on stop can get through.
    r.port.failFrom = -1;
    r.port.clear();
    r.clock.CmdGo_Click();
    EXPECT_EQ(r.port.hex(), repeated(kFin));
    EXPECT_FALSE(r.clock.running());
}

TEST(InterfaceClock, APauseDuringTheStartDelayHoldsTheStart)
{
    Rig r;
    r.clock.CmdGo_Click();
    // One of the 3 seconds of the start delay has passed when the pause comes. The delay is
    // dropped, and the resume starts a full one again.
    r.t.clock->advance(1000);
    r.clock.CmdPause_Click();
    EXPECT_FALSE(r.panel.timer(StartDelay));
    r.second(20);
    r.clock.CmdPause_Click();
    r.startDelay();
    // The race clock had not started yet, so the 20 seconds of waiting are not paused race time.
    // The caption after it counts from zero for the same reason.
    EXPECT_EQ(r.t.app.run.SegundosPausa, 0);
    r.second(5);
    EXPECT_EQ(r.panel.caption, QStringLiteral("00:05"));
}

TEST(InterfaceClock, APauseWithinAResumesDelayCountsFromTheFirstPause)
{
    Rig r;
    r.clock.CmdGo_Click();
    r.startDelay();
    r.second(30);
    r.clock.CmdPause_Click();
    r.second(10);
    r.clock.CmdPause_Click();  // resume ...
    r.t.clock->advance(1000);
    r.clock.CmdPause_Click();  // ... and pause again within its start delay
    EXPECT_FALSE(r.panel.timer(StartDelay)) << "no clock while paused";
    r.second(5);
    EXPECT_FALSE(r.panel.timer(iface::ClockTimer));
    r.clock.CmdPause_Click();
    r.startDelay();
    // The 10 seconds of the first pause, 1 second of the broken-off delay, 5 seconds of the second
    // pause and the full delay of 3 give 19. Counting from the second pause would give only 8.
    EXPECT_EQ(r.t.app.run.SegundosPausa, 10 + 1 + 5 + 3) << "the whole time since the first pause";
    r.second();
    EXPECT_EQ(r.panel.caption, QStringLiteral("00:31")) << "the clock resumes where it stopped";
}

TEST(InterfaceClock, AStartOrAResumeEndsTheRepeatsOfTheOppositeCommand)
{
    Rig r(ScreenKind::FortyPanel);
    r.clock.CmdGo_Click();
    r.startDelay();
    r.clock.CmdGo_Click();  // stop: Fin is repeated ...
    r.repeat();
    // Drops the frames of the stop and its first repeat, so a Fin sent after the new start would
    // show up in the comparison below.
    r.port.clear();
    r.clock.CmdGo_Click();  // ... until a new start
    EXPECT_FALSE(r.panel.timer(FinRepeat));
    EXPECT_EQ(r.clock.EnviosFin(), 0);
    EXPECT_EQ(r.port.hex(), repeated(kPt) + repeated(kStart));
    r.startDelay();

    r.clock.CmdPause_Click();
    r.repeat();
    r.port.clear();
    r.clock.CmdPause_Click();  // resume
    EXPECT_FALSE(r.panel.timer(PauseRepeat));
    EXPECT_EQ(r.clock.EnviosPausa(), 0);
    EXPECT_EQ(r.port.hex(), repeated(kEndPause)) << "no pause after the end of the pause";

    // A resume that cannot be sent keeps the pause and its repeats.
    r.clock.CmdPause_Click();
    // Makes the very next frame fail, whatever number of frames went out before. The pause must
    // then stay in force with its repeats still on, since the resume never got through.
    r.port.failFrom = r.port.attempts;
    r.t.dialogs->answer(mb::OK);
    r.clock.CmdPause_Click();
    EXPECT_TRUE(r.clock.paused());
    EXPECT_TRUE(r.panel.timer(PauseRepeat));
    EXPECT_EQ(r.t.dialogs->shown().size(), 1);
}

TEST(InterfaceClock, FortyPanelRepeatsPauseAndEnd)
{
    Rig r(ScreenKind::FortyPanel);
    r.clock.CmdGo_Click();
    EXPECT_FALSE(r.panel.frmPanVisible);
    r.startDelay();
    r.port.clear();
    r.clock.CmdPause_Click();
    EXPECT_TRUE(r.panel.timer(PauseRepeat));
    EXPECT_EQ(vk::test::liveRun(r.session).SegundosAcumulados(), 3);
    while (r.panel.timer(PauseRepeat)) r.repeat();
    // The click sends the first three frames and the repeats add six. The timer has to switch
    // itself off, because the loop above ends in no other way.
    EXPECT_EQ(r.port.hex(), repeated(kPause, 9)) << "three times three frames";
    EXPECT_EQ(r.panel.Label4, QStringLiteral("Fin envio Pausa"));
    r.clock.CmdPause_Click();
    r.startDelay();

    r.port.clear();
    r.clock.CmdGo_Click();
    EXPECT_TRUE(r.panel.timer(FinRepeat));
    int ticks = 0;
    // Runs until the timer turns itself off. Thirteen sendings of three frames make the 39
    // expected below, and the label is looked at on the fifth tick as a sample of the running
    // count.
    while (r.panel.timer(FinRepeat)) {
        r.repeat();
        if (++ticks == 5) {
            EXPECT_EQ(r.panel.Label5, QStringLiteral("Envio Fin5"));
        }
    }
    EXPECT_EQ(r.port.hex(), repeated(kFin, 39)) << "Fin thirteen times";
    EXPECT_EQ(r.panel.Label5, QStringLiteral("Fin envio Fin"));
    EXPECT_EQ(r.clock.EnviosFin(), 0);
}

TEST(InterfaceClock, AFailedRepeatIsReportedOnceAndStopsItsTimer)
{
    Rig r(ScreenKind::FortyPanel);
    r.clock.CmdGo_Click();
    r.startDelay();
    r.clock.CmdGo_Click();
    // The stop itself has gone out, so the failure strikes in the timer's repeat and not in a
    // click. It must be reported once and must not come back with each half second.
    r.port.failFrom = r.port.attempts;
    r.t.dialogs->answer(mb::OK);
    r.repeat();
    EXPECT_FALSE(r.panel.timer(FinRepeat));
    EXPECT_EQ(r.t.dialogs->shown().size(), 1);
}

TEST(InterfaceClock, RaceScreenLabel)
{
    // 40 panels: every tick, but never into a race screen that is not open.
    Rig forty(ScreenKind::FortyPanel);
    forty.race.loaded = false;
    // A timed heat is chosen on purpose: on the 40-panel screen it still reaches the race screen,
    // while the 8-lane screen below leaves the label alone for the same kind of run.
    vk::test::runAs(forty.session, RunDefinition::Kind::TimedHeat);
    forty.clock.CmdGo_Click();
    forty.startDelay();
    forty.second(3);
    EXPECT_TRUE(forty.race.texts.isEmpty());
    EXPECT_EQ(forty.panel.caption, QStringLiteral("00:03"));
    forty.race.loaded = true;
    forty.second();
    // Only the fourth second arrives. The three ticks that passed while the screen was closed are
    // not delivered later.
    EXPECT_EQ(forty.race.texts, QStringList{QStringLiteral("00:04")});

    // 8 lanes: only while a race's heat runs, never during a practice or a
    // timed heat.
    for (RunDefinition::Kind kind : {RunDefinition::Kind::Practice, RunDefinition::Kind::TimedHeat}) {
        Rig eight;
        vk::test::runAs(eight.session, kind);
        eight.clock.CmdGo_Click();
        eight.startDelay();
        eight.second(2);
        EXPECT_TRUE(eight.race.texts.isEmpty()) << int(kind);
    }
    Rig quick;
    vk::test::runAs(quick.session, RunDefinition::Kind::QuickRace);
    quick.clock.CmdGo_Click();
    quick.startDelay();
    quick.second(2);
    // Two ticks give two texts, so the label is written on each tick and not only at the end.
    EXPECT_EQ(quick.race.texts.size(), 2);
}

}  // namespace clock_test
