// The link of the workspace: reader tick, capture file, decoder tick with
// its stages, the phases' run state and race database writes, the dispatch
// to the active run screen, and the port reconnection.
#include "CaptureFile.h"
#include "LinkTestKit.h"
#include "LinkTimers.h"
#include "TestKit.h"
#include "TestRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace link_test {

using namespace vk;
using namespace vk::link;
using namespace vk::link::test;

namespace {

// Sets up a link with a fake port, a fake clock and one recording screen per kind of run, so a
// test can feed bytes and then compare what each screen was told. Tests start from a running race
// of four lanes with "Korvat 300" configured. Frames come from ph() and lap(), pass through
// decode() or the port's pending bytes, and are handled when the clock is moved by a tick.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.registerRun(RunKind::RaceHeat, &race);
        link.registerRun(RunKind::TimedHeat, &crono);
        link.registerRun(RunKind::Practice, &entrena);
        link.setSession(&session);
        link.setConfiguredModelIndex(1);  // "Korvat 300"
        link.setRaceLaneCountText(QStringLiteral("4"));
        link.setRaceName(QStringLiteral("Copa"));
        vk::test::liveFacts(session).MangaEnCurso = 1;
        vk::test::liveFacts(session).CambioCarrilEnCurso = -1;
        // Started last, so the run begins with its screens, session, model, lane count and name in
        // place.
        link.startRun();
    }

    // Bytes into the buffer and the time of one decoder tick.
    void decode(const QByteArray& bytes)
    {
        // This goes past the port, so bytes given here never reach the capture file; tests of the
        // capture fill port.pending instead.
        link.storeBytes(bytes);
        decoderTick();
    }
    // The time of one decoder tick (the reader's on the way run too), and of
    // one reader tick.
    void decoderTick() { vk::test::runFor(t, vk::test::kDecoderTickMs); }
    void readerTick() { vk::test::runFor(t, vk::test::kReaderTickMs); }
    // Decoder ticks until everything stored is read (bounded).
    int drain()
    {
        int ticks = 0;
        // The write index names the last byte stored, so all is read only when the read index is
        // one past it. The limit of 1000 ticks keeps a decoder that stops advancing from hanging
        // the test.
        while (link.PunteroLectura() <= link.PunteroEscritura() && ticks < 1000) {
            decoderTick();
            ++ticks;
        }
        return ticks;
    }
    QByteArray ph(Phase p, uint8_t model = 3) { return frame(phaseFields(p, next(), model)); }
    QByteArray lap(int lane, int n, int32_t ms, uint8_t model = 3) { return frame(lapFields(lane, n, ms, next(), model)); }
    uint8_t next()
    {
        // Every built frame takes a new counter value. Without it, two equal laps in a row could
        // be taken for one frame sent twice and the second would be dropped.
        counter_ = sim::nextCounter(counter_);
        return counter_;
    }
    QByteArray capture() const
    {
        // A file that cannot be opened reads as empty here, so a test that cares whether the file
        // exists has to ask for that itself.
        QFile f(link.captureFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The order of these members matters. The link is given pointers to the session, the port and
    // the screens, and the timers refer to the link, so they are declared after what they use and
    // are destroyed before it.
    vk::test::TestApp t;
    RaceSession session;
    FakePort port;
    RecordingScreen race{&session};
    RecordingScreen crono;
    RecordingScreen entrena;
    LapCounterLink link{t.app, &port};
    LinkTimers timers{link, t.app.clock()};
    uint8_t counter_ = 0x10;
};

}  // namespace

// --- dispatch and phases ---------------------------------------------------

TEST_F(LinkTest, EveryPhaseAndLapReachesTheActiveScreenOnly)
{
    QByteArray all;
    // The codes run to 0xA9, but only 0xA1 to 0xA7 are steps for a screen. 0xA8, 0xA9 and the
    // unknown 0x55 added below must pass without an event and without stopping the lap that
    // follows them.
    for (uint8_t code = 0xA1; code <= 0xA9; ++code) all += ph(static_cast<Phase>(code));
    auto other = phaseFields(Phase::Fase1, next());
    other.fase = 0x55;
    all += frame(other) + lap(3, 2, 5123);
    decode(all);
    EXPECT_EQ(race.events, (QStringList{"A1 P0", "A2 P0", "A3 P0", "A4 P0", "A5 P0", "A6 P0", "A7 P0", "lap 3 #2 t=5123"}));
    EXPECT_TRUE(crono.events.isEmpty());
    EXPECT_TRUE(entrena.events.isEmpty());

    // The kind of run is changed without a new startRun, so the link has to look up the active run
    // at each event and not keep the one it started with.
    vk::test::runAs(session, RunDefinition::Kind::TimedHeat);
    decode(ph(Phase::Fase3) + lap(1, 1, 4000));
    EXPECT_EQ(crono.events, (QStringList{"A3 P0", "lap 1 #1 t=4000"}));
    vk::test::runAs(session, RunDefinition::Kind::Practice);
    decode(ph(Phase::FaseFinCarrera));
    EXPECT_EQ(entrena.events, QStringList{"A4 P0"});
    // Still the seven phases and one lap from the first decode: nothing meant for the other two
    // screens came here.
    EXPECT_EQ(race.events.size(), 8);
}

// A lap goes to the run object of what is running, whatever window is open
// or was opened last: a race's or a quick race's heat to the race heat, a
// timed heat to the timed heat, a practice to the practice; with no run, to
// none, and that is told.
TEST_F(LinkTest, EachLapGoesToTheKindOfRunThatIsOn)
{
    using K = RunDefinition::Kind;
    const struct {
        std::optional<K> run;  // nullopt: no run
        RecordingScreen* to;
    } cases[] = {
        {K::Race, &race}, {K::QuickRace, &race}, {K::TimedHeat, &crono}, {K::Practice, &entrena}, {std::nullopt, nullptr},
    };
    // A quick race takes its lane count from this box and not from the race's; left unset, the
    // quick race's lap would be lost.
    link.setQuickRaceLaneCountText(QStringLiteral("4"));
    // The case without a run raises a fault on purpose. An empty reporter takes it, so that no
    // error box opens in the test.
    link.setFaultReporter([](const LapCounterLink::Fault&) {});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run ? int(*c.run) : -1);
        if (c.run)
            vk::test::runAs(session, *c.run);
        else
            session.endRun();
        for (RecordingScreen* s : {&race, &crono, &entrena}) s->events.clear();
        const uint64_t faults = link.faultCount();
        ++n;
        decode(lap(2, n, 4000));
        const QStringList expected{QStringLiteral("lap 2 #%1 t=4000").arg(n)};
        // With no run the target is null, so no screen matches it and all three must stay empty.
        for (RecordingScreen* s : {&race, &crono, &entrena})
            EXPECT_EQ(s->events, s == c.to ? expected : QStringList());
        EXPECT_EQ(link.faultCount(), faults + (c.to ? 0u : 1u)) << "a lap no run takes is told";
    }
}

// One frame can carry both a phase and a lap. The phase has to go out first, so that the screen is
// already in the new state when it counts the lap. The code 0xA8 adds no phase event, and its lap
// is delivered all the same.
TEST_F(LinkTest, LapFramesCarryingAPhaseGetThePhaseFirst)
{
    auto f = lapFields(2, 9, 4700, next());
    f.fase = 0xA5;
    auto leader = lapFields(2, 10, 4600, next());
    leader.fase = 0xA8;  // leader: no phase steps, still a lap
    decode(frame(f) + frame(leader));
    EXPECT_EQ(race.events, (QStringList{"A5 P0", "lap 2 #9 t=4700", "lap 2 #10 t=4600"}));
}

// The steps common to all runs work on the session and need no screen: the countdown still takes
// the seconds from 50 to 0. The lap in the same tick finds no taker and becomes a fault.
TEST_F(LinkTest, ARunOfNoKindGetsOnlyTheCommonSteps)
{
    vk::test::runAs(session, RunDefinition::Kind::None);
    vk::test::liveFacts(session).SegundosAcumulados = 50;
    link.setFaultReporter([](const LapCounterLink::Fault&) {});  // the lap no run takes
    decode(ph(Phase::Fase1) + lap(1, 1, 4000));
    EXPECT_EQ(vk::test::liveRun(session).SegundosAcumulados(), 0);
    EXPECT_TRUE(race.events.isEmpty());
}

// Follows the two values of the run clock, the start time and the seconds already run. Fase1
// clears the seconds, Fase2 sets the start time, and the start of a pause stores the whole seconds
// run since then.
TEST_F(LinkTest, RunClockKeepsSecondsAcrossAPause)
{
    vk::test::liveFacts(session).SegundosAcumulados = 12;
    decode(ph(Phase::Fase1));
    EXPECT_EQ(vk::test::liveRun(session).SegundosAcumulados(), 0);
    decode(ph(Phase::Fase2));  // 10:00:00
    const uint32_t start = t.clock->tickCount();
    EXPECT_EQ(vk::test::liveRun(session).HoraInicio(), start);
    // The tick that decodes the pause adds its own time to these 90.4 seconds, and the sum still
    // has to round down to 90.
    t.clock->advance(90 * 1000 + 400);  // 10:01:30.4
    decode(ph(Phase::FaseInicioPausa));
    EXPECT_EQ(vk::test::liveRun(session).SegundosAcumulados(), 90);
    t.clock->advance(60 * 1000);
    decode(ph(Phase::FaseFinPausa));
    // The 60 seconds spent in the pause are not counted.
    EXPECT_EQ(vk::test::liveRun(session).SegundosAcumulados(), 90);
    EXPECT_EQ(vk::test::liveRun(session).HoraInicio(), start) << "the end of the pause does not restart the clock";
    // A second Fase2 after the pause moves the start time to now but keeps the 90 seconds, so the
    // time run before the pause is not lost. Only the next Fase1 clears it.
    t.clock->advance(150 * 1000);  // 10:05:00
    decode(ph(Phase::Fase2));
    EXPECT_EQ(vk::test::liveRun(session).HoraInicio(), t.clock->tickCount());
    EXPECT_EQ(vk::test::liveRun(session).SegundosAcumulados(), 90);
    decode(ph(Phase::Fase1));
    EXPECT_EQ(vk::test::liveRun(session).SegundosAcumulados(), 0);
}

TEST_F(LinkTest, WithNoRunNoPhaseReachesARunNorTheRaceFile)
{
    session.endRun();
    decode(ph(Phase::Fase1) + ph(Phase::Fase2) + ph(Phase::FaseInicioPausa) + ph(Phase::FaseFinCarrera));
    // Nothing runs: no run object's steps, so nothing written either.
    EXPECT_TRUE(race.events.isEmpty()) << race.events.join(", ").toStdString();
    EXPECT_FALSE(session.runActive()) << "no run is made by the link";
}

// The race screen's step sees the abort gate the countdown opened; what the
// phases write to the race file is that step's own work.
TEST_F(LinkTest, TheCountdownOpensTheAbortGateBeforeTheRaceScreensStep)
{
    vk::test::liveFacts(session).MangaEnCurso = 3;
    // Closing the gate sets CarreraAbortada, which would hold back the race screen. The test needs
    // it closed first, to see that Fase1 opens it.
    vk::test::liveRun(session).closeAbortGate();
    race.movesStage = true;
    decode(ph(Phase::Fase1));
    decode(ph(Phase::Fase2) + ph(Phase::Fase3) + ph(Phase::FaseInicioPausa) + ph(Phase::FaseFinPausa));
    decode(ph(Phase::FaseFinCarrera) + ph(Phase::FaseAbortada));
    EXPECT_EQ(race.events, (QStringList{"A1 P0", "A2 P0", "A3 P0", "A5 P0", "A6 P0", "A4 P0", "A7 P0"}));
    // One entry for each of the seven phases, the countdown's included: the gate was already open
    // when the first step ran.
    EXPECT_EQ(race.seen, QStringList(7, QStringLiteral("abort=0")));
    EXPECT_FALSE(vk::test::liveRun(session).stage().CarreraAbortada()) << "the device's abort does not close the gate";
    EXPECT_EQ(link.faultCount(), 0u);
}

TEST_F(LinkTest, OtherScreensGetTheirOwnPhases)
{
    for (RunDefinition::Kind k : {RunDefinition::Kind::TimedHeat, RunDefinition::Kind::Practice}) {
        vk::test::runAs(session, k);
        decode(ph(Phase::Fase1) + ph(Phase::FaseFinCarrera) + ph(Phase::FaseAbortada));
    }
    EXPECT_TRUE(race.events.isEmpty());
    EXPECT_EQ(crono.events.size(), 3);
    EXPECT_EQ(entrena.events.size(), 3);
}

// While the gate is closed the race screen gets nothing, and each frame read ends its tick. Frames
// are still consumed, so laps and phases of the aborted heat are lost and do not wait for the next
// one.
TEST_F(LinkTest, AbortGateHoldsTheRaceScreenUntilTheNextCountdown)
{
    vk::test::liveRun(session).closeAbortGate();
    link.storeBytes(lap(1, 7, 4000) + ph(Phase::Fase3) + lap(2, 7, 4100) + ph(Phase::Fase1) + lap(3, 1, 4200));
    decoderTick();
    // A frame is 21 bytes long, so index 20 is the last byte of the first one. A tick that ends
    // early leaves the read index there, and the next tick goes on from it.
    EXPECT_EQ(link.PunteroLectura(), 20) << "the tick ends on the first frame";
    EXPECT_TRUE(race.events.isEmpty());
    const int ticks = drain();
    // Four frames are left. Fase3 and the second lap take a tick each; Fase1 opens the gate, so
    // the third tick goes on to the lap after it.
    EXPECT_EQ(ticks, 3) << "one frame per tick while the gate is closed";
    EXPECT_EQ(race.events, (QStringList{"A1 P0", "lap 3 #1 t=4200"}));
    EXPECT_FALSE(vk::test::liveRun(session).stage().CarreraAbortada());
    EXPECT_EQ(race.seen, QStringList{"abort=0"}) << "A1 clears the flag before the screen's steps";
}

// Only the race heat is held by the gate. In a practice both frames go out in a single tick, and
// the flag stays set because no countdown came to clear it.
TEST_F(LinkTest, AbortGateDoesNotHoldTheOtherScreens)
{
    vk::test::liveRun(session).closeAbortGate();
    vk::test::runAs(session, RunDefinition::Kind::Practice);
    decode(lap(1, 7, 4000) + ph(Phase::Fase3));
    EXPECT_EQ(entrena.events, (QStringList{"lap 1 #7 t=4000", "A3 P0"}));
    EXPECT_TRUE(vk::test::liveRun(session).stage().CarreraAbortada());
}

// --- model identification --------------------------------------------------

TEST_F(LinkTest, ModelMismatchShowsOnceAfterTheTicksFrames)
{
    // "Korvat 300" configured, a model 2 counter answers.
    QList<int> boxesAtEvent;
    // Each hook notes how many boxes have been shown by then. A box opened in the middle of the
    // tick would give a 1 in the list.
    race.onPhaseHook = [&](const PhaseEvent&) { boxesAtEvent << t.dialogs->shown().size(); };
    race.onLapHook = [&](const LapEvent&) { boxesAtEvent << t.dialogs->shown().size(); };
    // The answer is queued beforehand, because the box opens and closes inside the decode call
    // below.
    t.dialogs->answer(mb::OK);
    decode(ph(Phase::Fase1, 2) + lap(3, 1, 4000, 2) + lap(1, 1, 4100, 2));
    EXPECT_EQ(boxesAtEvent, (QList<int>{0, 0, 0})) << "no box while the tick's frames wait";
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    const auto& box = t.dialogs->shown().front();
    EXPECT_EQ(box.text, modelMismatchText(1));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("El cuenta vueltas no es el correcto.")));
    EXPECT_EQ(box.icon(), mb::Critical);
    EXPECT_TRUE(box.title.isEmpty());
    // The lanes are read by the model that the device reports, not the configured one, so laps are
    // counted correctly in spite of the mismatch.
    EXPECT_EQ(race.events, (QStringList{"A1 P0", "lap 3 #1 t=4000", "lap 1 #1 t=4100"})) << "lane by lane number";
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer2));

    decode(ph(Phase::Fase2, 2) + lap(2, 2, 4200, 2));
    EXPECT_EQ(t.dialogs->shown().size(), 1) << "once per run";

    // A new run clears the identification, so the next frame is checked again. The language is
    // changed as well, to see that the text is chosen when the box opens.
    link.startRun();
    t.app.Idioma = 2;
    t.dialogs->answer(mb::OK);
    decode(ph(Phase::Fase1, 2));
    ASSERT_EQ(t.dialogs->shown().size(), 2) << "again in the next run";
    EXPECT_TRUE(t.dialogs->shown().back().text.startsWith(QStringLiteral("The lap counter is wrong.")));
}

// The mismatch box opens after the tick and the decoder runs while it is
// open; a mismatch found again meanwhile (a new run's first frame) opens no
// second box, neither over the first nor after it.
TEST_F(LinkTest, AMismatchFoundWhileItsBoxIsOpenOpensNoSecondBox)
{
    qsizetype boxesWhileOpen = 0;
    t.dialogs->setDefaultAnswer(mb::OK);
    t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
        // Clearing this flag does what the start of a new run would do: the frames decoded next
        // are checked against the configured model again and mismatch again while the first box is
        // still open.
        t.app.run.ModeloIdentificado = false;
        decode(ph(Phase::Fase2, 2) + lap(2, 1, 4200, 2));
        boxesWhileOpen = t.dialogs->shown().size();
    });
    decode(ph(Phase::Fase1, 2));
    EXPECT_EQ(boxesWhileOpen, 1);
    EXPECT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(race.events, (QStringList{"A1 P0", "A2 P0", "lap 2 #1 t=4200"})) << "decoded while the box was open";
}
TEST_F(LinkTest, ModelMessagesByConfiguredModel)
{
    struct Row {
        int index;
        uint8_t code;
        bool message;
    };
    // Index 0 is "Korvat 200", 1 is "Korvat 300" and 2 is "Korvat INTERFACE"; -1 is no choice. The
    // interface accepts code 8 but not 5 or 64. Index 0 raises no message for codes 4 and 6
    // either, and with no choice code 3 does raise one.
    const Row rows[] = {{2, 8, false}, {2, 5, true}, {2, 64, true}, {0, 2, false}, {1, 3, false},
                        {0, 4, false}, {0, 6, false}, {1, 2, true}, {-1, 3, true}};
    for (const Row& r : rows) {
        t.dialogs->clear();
        if (r.message) t.dialogs->answer(mb::OK);
        link.setConfiguredModelIndex(r.index);
        link.startRun();
        // Two frames of the same code, so a message shown per frame instead of per run would count
        // as 2.
        decode(ph(Phase::Fase1, r.code) + ph(Phase::Fase2, r.code));
        EXPECT_EQ(t.dialogs->shown().size(), r.message ? 1 : 0) << r.index << " code " << int(r.code);
    }
}

TEST(LinkTexts, StatusTextOfEveryPhaseOnEveryScreen)
{
    using S = ScreenKind;
    struct Row {
        Phase phase;
        S screen;
        const char* cast;
        const char* eng;
    };
    // Only the phases for running, end and abort are worded by screen; the countdown and pause
    // texts are shared. The leader and reserved codes have no text, and neither has a phase on no
    // screen. Language 1 gives the first text and 2 the second.
    const Row rows[] = {
        {Phase::Fase1, S::Race, "Start en 2", "Start en 2"},
        {Phase::Fase1, S::Crono, "Start en 2", "Start en 2"},
        {Phase::Fase1, S::Entrena, "Start en 2", "Start en 2"},
        {Phase::Fase2, S::Race, "Start en 1", "Start en 1"},
        {Phase::Fase2, S::Entrena, "Start en 1", "Start en 1"},
        {Phase::Fase3, S::Race, "CARRERA", "RACE"},
        {Phase::Fase3, S::Crono, "CRONOMETRADA", "CHRONO"},
        {Phase::Fase3, S::Entrena, "ENTRENAMIENTOS", "TRAININGS"},
        {Phase::FaseFinCarrera, S::Race, "Final de carrera", "End of race"},
        {Phase::FaseFinCarrera, S::Crono, "Final de cronometada", "End of chrono"},
        {Phase::FaseFinCarrera, S::Entrena, "Fin entrenamientos", "End of trainings"},
        {Phase::FaseInicioPausa, S::Race, "PAUSA", "PAUSE"},
        {Phase::FaseInicioPausa, S::Crono, "PAUSA", "PAUSE"},
        {Phase::FaseInicioPausa, S::Entrena, "PAUSA", "PAUSE"},
        {Phase::FaseFinPausa, S::Race, "Fin pausa", "End of pause"},
        {Phase::FaseFinPausa, S::Entrena, "Fin pausa", "End of pause"},
        {Phase::FaseAbortada, S::Race, "Carrera abortada", "Race aborted"},
        {Phase::FaseAbortada, S::Crono, "Manga cronometrada abortada", "Chrono race aborted"},
        {Phase::FaseAbortada, S::Entrena, "Entrenamientos abortados", "Trainings aborted"},
        {Phase::FaseLider, S::Race, "", ""},
        {Phase::FaseReservada, S::Crono, "", ""},
        {Phase::Fase3, S::None, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(phaseStatusText(r.phase, r.screen, 1), QString::fromUtf8(r.cast)) << r.cast;
        EXPECT_EQ(phaseStatusText(r.phase, r.screen, 2), QString::fromUtf8(r.eng)) << r.eng;
    }
    EXPECT_EQ(modelMismatchText(1), QString::fromUtf8("El cuenta vueltas no es el correcto.\r\nVaya a parámetros "
                                                      "generales y cambie el modelo de cuentavueltas."));
    EXPECT_EQ(modelMismatchText(2), QStringLiteral("The lap counter is wrong.\r\nGo to the configuration and change de "
                                                   "lap counter model."));
}

// An unknown code such as 99 leaves the model unidentified, so the next frame is tried again. Code
// 6 does count as identified but sets no model of its own, so the 3 found in the earlier run goes
// on deciding how lanes are read.
TEST_F(LinkTest, UnknownModelCodeIsTriedAgainAndCode6KeepsTheEarlierModel)
{
    decode(ph(Phase::Fase1, 3));
    EXPECT_EQ(link.ModeloContaVoltes(), 3);
    link.startRun();
    decode(ph(Phase::Fase1, 99));
    EXPECT_FALSE(t.app.run.ModeloIdentificado);
    // A model 6 counter after a model 3 run: lane bit and port still.
    link.setRaceLaneCountText(QStringLiteral("16"));
    // Lane 10 is the second bit of port 1, so it comes out right only if both the bit and the port
    // are read. With the four lanes of the setup it would be lost as beyond the count.
    decode(lap(10, 1, 4000, 6));
    EXPECT_TRUE(t.app.run.ModeloIdentificado);
    EXPECT_EQ(link.ModeloContaVoltes(), 3);
    EXPECT_EQ(race.events.back(), QStringLiteral("lap 10 #1 t=4000"));
}

// --- lanes, filter, undecodable laps ---------------------------------------

TEST_F(LinkTest, LapBeyondTheLaneCountEndsTheTickAndIsLost)
{
    // Lane 5 is over the count of four. Its frame ends the tick without an event, and the lap
    // after it waits for the next tick.
    link.storeBytes(lap(1, 1, 4000) + lap(5, 1, 4100) + lap(2, 1, 4200));
    decoderTick();
    EXPECT_EQ(race.events, QStringList{"lap 1 #1 t=4000"});
    // Two frames of 21 bytes end at index 41, and the early end leaves the read index on that last
    // byte.
    EXPECT_EQ(link.PunteroLectura(), 41);
    decoderTick();
    EXPECT_EQ(race.events, (QStringList{"lap 1 #1 t=4000", "lap 2 #1 t=4200"}));
    EXPECT_EQ(link.PunteroLectura(), link.PunteroEscritura() + 1);
}

TEST_F(LinkTest, LaneCountComesFromTheQuickRaceBoxInAQuickRace)
{
    // The spaces around the number are accepted. The race's own box still says 4, so lane 6 gets
    // through only if the quick race box is the one read.
    link.setQuickRaceLaneCountText(QStringLiteral(" 6 "));
    vk::test::runAs(session, RunDefinition::Kind::QuickRace);
    decode(lap(6, 1, 4000));
    EXPECT_EQ(race.events, QStringList{"lap 6 #1 t=4000"});
    link.setQuickRaceLaneCountText(QString());
    link.storeBytes(lap(1, 2, 4000) + lap(1, 3, 4000));
    // With an empty box each lap ends its tick. The second tick stops on the last byte stored,
    // which still counts as unread, so a third is needed to step past it.
    EXPECT_EQ(drain(), 3);
    EXPECT_EQ(race.events.size(), 1) << "no lap passes while the lane count is not a number";
}

TEST_F(LinkTest, UndecodableLaneCreditsNoLane)
{
    // Both frames are built with counter 0 and get their real counter only when they are added
    // below, so that the counters follow the order of sending.
    auto badBit = lapFields(2, 4, 4000, 0);
    badBit.numCarril = 0x81;
    auto badPort = lapFields(2, 4, 4000, 0);
    badPort.canal = 7;
    QByteArray s = lap(2, 3, 4000);
    badBit.counter = next();
    s += frame(badBit);
    badPort.counter = next();
    s += frame(badPort);
    s += lap(3, 3, 4300);
    decode(s);
    EXPECT_EQ(race.events, (QStringList{"lap 2 #3 t=4000", "lap 3 #3 t=4300"}));
    // An unreadable lane is dropped and counted, but unlike a lane beyond the count it does not
    // end the tick: lane 3 arrived in the same one.
    EXPECT_EQ(link.decoder().stats.droppedLane, 2u);

    // Model 2: lane number 0 names no lane.
    link.startRun();
    link.setConfiguredModelIndex(0);
    auto zero = lapFields(1, 1, 4000, next(), 2);
    zero.numCarril = 0;
    decode(lap(2, 5, 4000, 2) + frame(zero));
    EXPECT_EQ(race.events.back(), QStringLiteral("lap 2 #5 t=4000"));
    // The count went from 2 to 3 across startRun, so it covers the life of the link and not a
    // single run.
    EXPECT_EQ(link.decoder().stats.droppedLane, 3u);
}

// Code 8 names its lanes by bit and port. Read as plain numbers, the bytes 0x80 and 0x40 of lanes
// 1 and 2 would be lanes 128 and 64, both beyond the count.
TEST_F(LinkTest, InterfaceUnitReadsLaneBitAndPort)
{
    link.setConfiguredModelIndex(2);
    decode(ph(Phase::Fase1, 8) + lap(1, 1, 4000, 8) + lap(2, 1, 4000, 8));
    EXPECT_EQ(race.events, (QStringList{"A1 P0", "lap 1 #1 t=4000", "lap 2 #1 t=4000"}));
    EXPECT_EQ(link.decoder().stats.droppedLane, 0u);
}

// Codes that leave the model unchanged, with no model identified since the
// workspace loaded: the lane is read as the configured model reads it, and
// no lap of the run is lost.
TEST(LinkLanes, UnchangedModelCodesBeforeAnyIdentificationReadTheConfiguredModel)
{
    struct Case {
        int configured;      // index of the model list
        uint8_t frameModel;  // how the frame names its lane (2: number, 3: bit and port)
        int lane;
        bool decoded;
    };
    // The third case of each form goes past the easy ones: lane 11 is 8 + 3, the third bit of port
    // 1. With no model selected nothing tells how to read the lane, so the lap is dropped and
    // counted.
    const Case cases[] = {
        {0, 2, 3, true},    // "Korvat 200": lane number
        {0, 2, 12, true},
        {1, 3, 3, true},    // "Korvat 300": lane bit and port
        {1, 3, 11, true},   // second port
        {2, 3, 6, true},    // "Korvat INTERFACE": lane bit and port
        {-1, 3, 2, false},  // no model selected: no rule
    };
    for (const uint8_t code : {uint8_t(6), uint8_t(7), uint8_t(16)}) {
        for (const Case& c : cases) {
            vk::test::TestApp t;
            RaceSession session;
            vk::test::liveRun(session);
            LapCounterLink link(t.app);
            link.setSession(&session);
            RecordingScreen race;
            link.registerRun(RunKind::RaceHeat, &race);
            link.setConfiguredModelIndex(c.configured);
            link.setRaceLaneCountText(QStringLiteral("16"));
            LinkTimers timers(link, t.app.clock());
            link.startRun();
            link.setTimerEnabled(LinkTimer::Timer1, false);  // no port: the test stores the bytes
            auto f = lapFields(c.lane, 4, 4000, 1, c.frameModel);
            // The code is replaced after the lane has been written, so the lane bytes keep the
            // form of frameModel while the frame reports a code that sets no model.
            f.model = code;
            link.storeBytes(frame(f));
            vk::test::runFor(t, vk::test::kDecoderTickMs);
            const QString what = QStringLiteral("code %1, model %2, lane %3").arg(code).arg(c.configured).arg(c.lane);
            EXPECT_TRUE(t.app.run.ModeloIdentificado) << what.toStdString();
            // The frame counts as identified and yet the model stays 0, which is why the lane has
            // to be read by the configured model.
            EXPECT_EQ(link.ModeloContaVoltes(), 0) << what.toStdString();
            if (c.decoded) {
                EXPECT_EQ(race.events, QStringList{QStringLiteral("lap %1 #4 t=4000").arg(c.lane)}) << what.toStdString();
            } else {
                EXPECT_TRUE(race.events.isEmpty()) << what.toStdString();
                EXPECT_EQ(link.decoder().stats.droppedLane, 1u) << what.toStdString();
            }
            EXPECT_TRUE(t.dialogs->shown().isEmpty()) << what.toStdString();
        }
    }
}

TEST_F(LinkTest, UnreadableLapNumberIsDropped)
{
    auto f = lapFields(1, 1, 4000, next());
    // The C in 0x3C is not a decimal digit, so the lap has no number. It is dropped and counted,
    // and the next lap in the same tick is delivered.
    f.vueltasBaja = 0x3C;
    decode(frame(f) + lap(1, 2, 4000));
    EXPECT_EQ(race.events, QStringList{"lap 1 #2 t=4000"});
    EXPECT_EQ(link.decoder().stats.droppedLapNumber, 1u);
}

TEST_F(LinkTest, BlankOrUnreadableTimeIsNoTimeNeverZero)
{
    // Three ways a time can be incomplete: all fields blank, a digit that is not decimal, and only
    // the leading fields blank.
    auto blank = lapFields(1, 3, 0, next());
    blank.minutos = 0xAA;
    blank.segundos = 0xAB;
    blank.centesimas = 0xAA;
    blank.milesimas = 0;
    auto bad = lapFields(2, 3, 5000, next());
    bad.segundos = 0x0F;
    auto partial = lapFields(3, 3, 0, next());
    partial.minutos = 0xAA;
    partial.segundos = 0xAB;
    partial.centesimas = 0x45;
    partial.milesimas = 0x60;
    decode(frame(blank) + frame(bad) + frame(partial));
    // All three laps are delivered. A time that cannot be read costs the lap its time, not its
    // place in the count.
    ASSERT_EQ(race.laps.size(), 3u);
    EXPECT_FALSE(race.laps[0].hasTime());
    EXPECT_EQ(race.laps[0].timeValue(), laptime::NoTime);
    EXPECT_FALSE(race.laps[1].hasTime());
    EXPECT_EQ(race.laps[1].timeValue(), laptime::NoTime);
    EXPECT_EQ(race.laps[2].timeText(), QStringLiteral("456"));
    EXPECT_EQ(race.laps[2].timeValue(), 456) << "blank leading fields are absent, not a failure";
}

TEST_F(LinkTest, InterfaceLampsFollowThePortOfTheTick)
{
    link.setRaceLaneCountText(QStringLiteral("32"));
    // Lane 9 is on port 1, so the phase after that lap in the same tick carries P1, while the one
    // before it still had P0. The lamps come with model 4 here.
    decode(ph(Phase::Fase1, 4) + lap(9, 1, 4000, 4) + ph(Phase::Fase3, 4));
    EXPECT_EQ(race.events, (QStringList{"A1 P0 lamps", "lap 9 #1 t=4000", "A3 P1 lamps"}));
    EXPECT_EQ(race.laps[0].port, 1);
    decode(ph(Phase::FaseFinCarrera, 4));
    EXPECT_EQ(race.events.back(), QStringLiteral("A4 P0 lamps")) << "each tick starts at port 0";
    link.startRun();
    decode(ph(Phase::Fase1, 3));
    EXPECT_EQ(race.events.back(), QStringLiteral("A1 P0")) << "no lamps for other models";
}

TEST_F(LinkTest, ResetInsideAHandlerEndsTheTick)
{
    // The handler empties the buffer while the tick is still working through it. The tick has to
    // notice this after the call and stop; the two laps behind the first went with the buffer.
    race.onLapHook = [&](const LapEvent&) { link.reset(); };
    decode(lap(1, 1, 4000) + lap(2, 1, 4000) + lap(3, 1, 4000));
    EXPECT_EQ(race.events.size(), 1);
    // Read index 0 and write index -1 are the empty state, in which the read index is again one
    // past the last byte.
    EXPECT_EQ(link.PunteroLectura(), 0);
    EXPECT_EQ(link.PunteroEscritura(), -1);
}

TEST_F(LinkTest, AFailingOrThrowingRunObjectIsReportedOnceAndTheDecoderGoesOn)
{
    std::vector<LapCounterLink::Fault> reported;
    // The reporter runs after the tick, when the decoder timer is on again, so a report that waits
    // for the user does not hold up the decoder.
    link.setFaultReporter([&](const LapCounterLink::Fault& f) {
        // The tick is over when the report is shown.
        EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer2));
        reported.push_back(f);
    });
    race.onLapHook = [&](const LapEvent& e) {
        // Laps 1 and 3 throw, lap 2 does not: the same step fails twice in one run. That gives one
        // report but two in the fault count, and the phase behind them still arrives.
        if (e.lapNumber() == 1 || e.lapNumber() == 3) throw std::runtime_error("screen failed");
    };
    decode(lap(1, 1, 4000) + lap(1, 2, 4000) + lap(1, 3, 4000) + ph(Phase::FaseFinCarrera));
    EXPECT_EQ(race.events, (QStringList{"lap 1 #1 t=4000", "lap 1 #2 t=4000", "lap 1 #3 t=4000", "A4 P0"}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].error.description, QStringLiteral("screen failed"));
    EXPECT_EQ(link.faultCount(), 2u);

    // A failure returned by the run object: one report for the run, every
    // lap still delivered; the next run reports again.
    race.onLapHook = nullptr;
    race.lapResult = Status::fail(err::ReadOnlyDb, QStringLiteral("read only"));
    decode(lap(2, 1, 4000) + lap(2, 2, 4000));
    // Three laps from the first decode and two from this one. The failed status does not keep the
    // second lap from being delivered.
    EXPECT_EQ(race.laps.size(), 5u);
    EXPECT_EQ(reported.size(), 1u) << "the same step was reported in this run";
    link.startRun();
    decode(lap(2, 3, 4000));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1].error.number, err::ReadOnlyDb);
    EXPECT_TRUE(t.dialogs->shown().isEmpty()) << "the reporter replaces the error box";
}

TEST_F(LinkTest, ObserversFollowEveryEventAfterTheRunObject)
{
    struct Observer : LinkObserver {
        QStringList* log;
        void linkPhase(const PhaseEvent& e) override { *log << QStringLiteral("obs A%1").arg(int(e.phase) - 0xA0); }
        void linkLap(const LapEvent& e) override { *log << QStringLiteral("obs lap %1").arg(e.laneNumber()); }
        void linkLapDropped(const LapEvent&, LapDrop) override { *log << QStringLiteral("obs dropped"); }
    };
    QStringList log;
    Observer a, b;
    a.log = b.log = &log;
    link.addObserver(&a);
    link.addObserver(&b);
    // Adding the same observer again changes nothing. If it did, the log below would hold three
    // entries per event instead of two.
    link.addObserver(&a);  // once only
    race.onPhaseHook = [&](const PhaseEvent&) { log << QStringLiteral("run phase"); };
    race.onLapHook = [&](const LapEvent&) { log << QStringLiteral("run lap"); };
    auto bad = lapFields(2, 4, 4000, next());
    bad.numCarril = 0x81;
    decode(ph(Phase::Fase3) + lap(2, 1, 4000) + frame(bad));
    // The run object is told first and the observers after it, event by event. The lap with the
    // unreadable lane never reaches the run object, but observers learn of it as dropped.
    EXPECT_EQ(log, (QStringList{"run phase", "obs A3", "obs A3", "run lap", "obs lap 2", "obs lap 2", "obs dropped",
                                "obs dropped"}));
    link.removeObserver(&a);
    log.clear();
    // Observers see laps of every kind of run, also while no run object of
    // that kind is registered.
    vk::test::runAs(session, RunDefinition::Kind::Practice);
    link.unregisterRun(RunKind::Practice);
    decode(lap(3, 1, 4000));
    EXPECT_EQ(log, QStringList{"obs lap 3"});
}

// An observer may add or remove observers, itself included, while it is
// told an event: one removed is not told again, not even of the event under
// way; one added is told from the next event on.
TEST_F(LinkTest, ObserversAddedOrRemovedDuringAnEvent)
{
    struct Observer : LinkObserver {
        QString name;
        QStringList* log;
        std::function<void()> onLap;
        void linkLap(const LapEvent& e) override
        {
            *log << QStringLiteral("%1 lap %2").arg(name).arg(e.laneNumber());
            if (onLap) onLap();
        }
    };
    QStringList log;
    Observer a, b, c, d;
    a.name = QStringLiteral("a");
    b.name = QStringLiteral("b");
    c.name = QStringLiteral("c");
    d.name = QStringLiteral("d");
    a.log = b.log = c.log = d.log = &log;
    link.addObserver(&a);
    link.addObserver(&b);
    link.addObserver(&c);
    // a removes b and adds d; c removes itself.
    a.onLap = [&] {
        link.removeObserver(&b);
        link.addObserver(&d);
        a.onLap = nullptr;
    };
    c.onLap = [&] { link.removeObserver(&c); };
    decode(lap(1, 1, 4000));
    // c removes itself only when told, so it is in this list and gone from the next.
    EXPECT_EQ(log, (QStringList{"a lap 1", "c lap 1"}));
    log.clear();
    decode(lap(2, 1, 4000));
    EXPECT_EQ(log, (QStringList{"a lap 2", "d lap 2"}));
    // Removed and added again during one event: told from the next one.
    log.clear();
    // d was already due to hear this lap after a. Removing it cancels that, and adding it again
    // counts as new, so it hears nothing until lap 4.
    a.onLap = [&] {
        link.removeObserver(&d);
        link.addObserver(&d);
        a.onLap = nullptr;
    };
    decode(lap(3, 1, 4000));
    EXPECT_EQ(log, QStringList{"a lap 3"});
    log.clear();
    decode(lap(4, 1, 4000));
    EXPECT_EQ(log, (QStringList{"a lap 4", "d lap 4"}));
}

// Starting a run does not clear the memory of the last frame. If the device repeats that frame
// after the new start, the old lap must not be counted in the new run.
TEST_F(LinkTest, DuplicateFilterSpansRuns)
{
    const QByteArray last = lap(1, 9, 4000);
    decode(last);
    link.startRun();
    // The same bytes again, counter included, and then a new lap. Only the new one may come
    // through.
    decode(last + lap(1, 10, 4000));
    EXPECT_EQ(race.events, (QStringList{"lap 1 #9 t=4000", "lap 1 #10 t=4000"}));
}

// --- reader tick and capture ----------------------------------------------

TEST_F(LinkTest, ReaderAppendsToTheBufferAndTheCaptureFile)
{
    port.pending.clear();
    readerTick();
    EXPECT_FALSE(QFile::exists(link.captureFilePath())) << "a tick without bytes opens no file";
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));

    const QByteArray a = QByteArray::fromHex("e0010203");
    const QByteArray b = QByteArray::fromHex("0405eb");
    port.pending = a;
    readerTick();
    // Four bytes fill indexes 0 to 3. The next three go behind them, up to 6, so a frame cut in
    // two by the reader ticks is whole again in the buffer.
    EXPECT_EQ(link.PunteroEscritura(), 3);
    EXPECT_EQ(capture(), a);
    port.pending = b;
    readerTick();
    EXPECT_EQ(link.PunteroEscritura(), 6);
    EXPECT_EQ(link.BufferCom().mid(0, 7), a + b);
    EXPECT_EQ(capture(), a + b);
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));
    EXPECT_EQ(link.captureFilePath(), t.path(QStringLiteral("capture/Copa.dat")));

    // After a reset the next byte goes to index 0 of a one-byte buffer; the
    // capture file keeps growing.
    port.pending = QByteArray::fromHex("aa");
    link.reset();
    EXPECT_EQ(port.discards, 2);
    EXPECT_TRUE(port.pending.isEmpty()) << "waiting input is dropped";
    port.pending = QByteArray::fromHex("77");
    readerTick();
    EXPECT_EQ(link.PunteroEscritura(), 0);
    EXPECT_EQ(link.BufferCom().size(), 1);
    EXPECT_EQ(link.BufferCom()[0], 0x77);
    EXPECT_EQ(capture(), a + b + QByteArray::fromHex("77"));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST(CaptureName, SafeCharacterSet)
{
    struct Row {
        const char* in;
        const char* out;
    };
    // Dots and spaces are escaped only at the start of a name, so "../../etc" loses its first dot
    // but keeps the later ones; with each slash escaped too, they cannot climb out of the folder.
    // Accented letters stay, while the euro sign becomes its three UTF-8 bytes.
    const Row rows[] = {
        // Names of the characters that stay keep their text: the captures
        // already made under them are found.
        {"Copa 2024", "Copa 2024"},
        {"Ñandú, 1-2.final", "Ñandú, 1-2.final"},
        {"FINAL-", "FINAL-"},
        {"x..y", "x..y"},
        {"", ""},
        // Every other character is written as its bytes.
        {"Gran Premi d'Àvila", "Gran Premi d%27Àvila"},
        {"FINAL#", "FINAL%23"},
        {"50%", "50%25"},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a%2Fb%5Cc%3Ad%2Ae%3Ff%22g%3Ch%3Ei%7Cj"},
        {".hidden", "%2Ehidden"},
        {" . x", "%20. x"},
        {"tab\there\nnl", "tab%09here%0Anl"},
        {"€", "%E2%82%AC"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(captureSafeName(QString::fromUtf8(r.in)), QString::fromUtf8(r.out)) << r.in;
    EXPECT_EQ(captureSafeName(QString(100, QLatin1Char('x'))), QString(100, QLatin1Char('x')));
    // A name too long is cut to 82 characters, then "%%" and 16 more, 100 in all. Escaping turns a
    // percent sign into "%25", so "%%" cannot come from a whole name and marks a cut one.
    const QString cut = captureSafeName(QString(300, QLatin1Char('x')));
    EXPECT_EQ(cut.size(), 100);
    EXPECT_TRUE(cut.startsWith(QString(82, QLatin1Char('x')) + QStringLiteral("%%"))) << cut.toStdString();
    EXPECT_EQ(captureFileName(QString()), QStringLiteral(".dat"));
    EXPECT_EQ(captureFilePath(QStringLiteral("/w"), QStringLiteral("../x")), QStringLiteral("/w/capture/%2E.%2Fx.dat"));
}

TEST(CaptureName, EveryRaceNameHasAFileOfItsOwn)
{
    const QString a100(100, QLatin1Char('a'));
    const QString han = QString(100, QChar(0x6F22));  // 300 bytes in UTF-8
    const QString hashes(40, QLatin1Char('#'));        // 120 characters once escaped
    // Each pair is one that a simpler rule would merge: replacing odd characters with a dash,
    // cutting without a mark, dropping leading dots or spaces, or leaving the percent sign as it
    // is. The lone surrogates have no UTF-8 form, so a plain conversion could turn them into the
    // same replacement.
    const std::pair<QString, QString> pairs[] = {
        {QStringLiteral("FINAL-"), QStringLiteral("FINAL#")},  // a race, then the quick race "FINAL"
        {a100 + QStringLiteral("1"), a100 + QStringLiteral("2")},
        {a100, a100 + QStringLiteral("b")},
        {a100 + QString(60, QLatin1Char('z')) + QStringLiteral("1"), a100 + QString(60, QLatin1Char('z')) + QStringLiteral("2")},
        {han + QStringLiteral("1"), han + QStringLiteral("2")},
        {hashes, hashes + QStringLiteral("#")},
        {QStringLiteral("a/b"), QStringLiteral("a:b")},
        {QStringLiteral("a/b"), QStringLiteral("a-b")},
        {QStringLiteral("a/b"), QStringLiteral("a%2Fb")},
        {QStringLiteral("#"), QStringLiteral("%23")},
        {QStringLiteral("50%"), QStringLiteral("50-")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral(" x"), QStringLiteral("x")},
        {QStringLiteral(".."), QString()},
        {QString(QChar(0xD800)), QString(QChar(0xD801))},
        {QString(QChar(0xD800)), QString(QChar(0xFFFD))},
        // A whole name that reads like a cut one.
        {QString(82, QLatin1Char('x')) + QStringLiteral("%%") + QStringLiteral("0123456789abcdef"),
         QString(300, QLatin1Char('x'))},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& [first, second] : pairs) {
        const QString a = captureFilePath(dir.path(), first), b = captureFilePath(dir.path(), second);
        EXPECT_NE(a, b) << first.toStdString() << " / " << second.toStdString();
        // Both files can be made, apart, with the bytes of each race.
        QFile::remove(a);
        QFile::remove(b);
        // Captures are appended, and names such as "a/b" occur in several pairs. Without the
        // removal above, a file left by an earlier pair would make this one read "AA".
        ASSERT_TRUE(appendCapture(a, "A", 1).ok()) << a.toStdString();
        ASSERT_TRUE(appendCapture(b, "B", 1).ok()) << b.toStdString();
        QFile fa(a);
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
        // Reading the file back also catches two different paths that the file system treats as
        // one; it would then hold "AB".
        EXPECT_EQ(fa.readAll(), QByteArray("A")) << first.toStdString() << " / " << second.toStdString();
    }
}

TEST_F(LinkTest, TwoRacesOneAfterTheOtherCaptureApart)
{
    // A race "FINAL-", then the quick race "FINAL" (stored "FINAL#").
    const QByteArray first = QByteArray::fromHex("0102"), second = QByteArray::fromHex("0304");
    link.fixRun(4, QStringLiteral("FINAL-"));
    port.pending = first;
    readerTick();
    // The path is kept now because captureFilePath() follows the name of the current run and
    // changes with the next fixRun.
    const QString firstFile = link.captureFilePath();
    link.releaseRun();
    link.fixRun(4, QStringLiteral("FINAL#"));
    port.pending = second;
    readerTick();
    EXPECT_NE(link.captureFilePath(), firstFile);
    EXPECT_EQ(capture(), second);
    QFile f(firstFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
    EXPECT_EQ(firstFile, t.path(QStringLiteral("capture/FINAL-.dat")));
}

TEST_F(LinkTest, UnsafeRaceNamesStayInsideTheCaptureFolder)
{
    // Besides climbing out and separators, the list has the empty name, whose file is just ".dat",
    // and a name with a null character, at which a system call would end the path.
    const QStringList names{QStringLiteral("../../fuera"), QStringLiteral("a/b"), QStringLiteral(".."),
                            QString(), QStringLiteral("x") + QChar(0) + QStringLiteral("y")};
    QByteArray sent;
    for (const QString& n : names) {
        link.setRaceName(n);
        port.pending = QByteArray::fromHex("0102");
        readerTick();
        QFile f(link.captureFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n.toStdString();
        EXPECT_TRUE(f.fileName().startsWith(t.path(QStringLiteral("capture/")))) << f.fileName().toStdString();
    }
    EXPECT_TRUE(t.dialogs->shown().isEmpty()) << "no question, no error";
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));
    // From the capture folder, "../../fuera" would lead to the folder above the test's own, so
    // that is where a stray file would be.
    EXPECT_FALSE(QFile::exists(QDir(t.path(QString())).filePath(QStringLiteral("../fuera.dat"))));
}

TEST_F(LinkTest, CaptureFailureLosesNoByteAndAsksNothing)
{
    // A plain file where the capture folder should be.
    QFile blocker(t.path(kCaptureFolder));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Both ticks fail to write, yet both laps must reach the race screen: the bytes go to the
    // buffer whatever becomes of the file. The second failure opens no further box.
    const QByteArray f1 = lap(1, 1, 4000), f2 = lap(1, 2, 4000);
    port.pending = f1;
    t.dialogs->answer(mb::OK);
    readerTick();
    port.pending = f2;
    readerTick();
    decoderTick();
    EXPECT_EQ(race.events, (QStringList{"lap 1 #1 t=4000", "lap 1 #2 t=4000"}));
    ASSERT_EQ(t.dialogs->shown().size(), 1) << "reported once";
    EXPECT_NE(t.dialogs->shown().front().title, kReconnectTitle);
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));
    EXPECT_EQ(port.opens, 0) << "the port is not reconnected for a capture failure";
}

// --- port reconnection -----------------------------------------------------

TEST_F(LinkTest, ReadFailureReopensThePortWithoutAQuestionWhenItOpens)
{
    // The read fails but the port can be opened, so the first attempt succeeds and the user is not
    // asked. The reader must be on again afterwards, or no more bytes would come in.
    port.failRead = true;
    port.pending = QByteArray::fromHex("01");
    readerTick();
    EXPECT_EQ(port.opens, 2);  // closed and opened again
    EXPECT_TRUE(port.open);
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(LinkTest, ReconnectionQuestionRepeatsOnYesAndNoLeavesTheReaderOff)
{
    port.open = false;
    port.failOpen = true;
    // Yes makes one more attempt, which fails and asks again; No ends it. That makes two boxes in
    // a single reader tick, and the reader is then left off.
    t.dialogs->answer(mb::Yes);
    t.dialogs->answer(mb::No);
    readerTick();
    ASSERT_EQ(t.dialogs->shown().size(), 2);
    const MessageBoxRequest q = t.dialogs->shown().front();
    EXPECT_EQ(q.title, QStringLiteral("Atención"));
    EXPECT_EQ(q.text, QStringLiteral("Se ha perdido la comunicación con el puerto de connexión.\r\nQuiere probar a "
                                     "reconectar el puerto?"));
    EXPECT_EQ(q.buttons(), mb::YesNo);
    EXPECT_EQ(q.icon(), mb::Critical);
    EXPECT_EQ(t.app.Respuesta, mb::No);
    EXPECT_FALSE(link.timerEnabled(LinkTimer::Timer1));
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer2)) << "the decoder keeps running on buffered bytes";

    // The same text in English.
    t.app.Idioma = 2;
    t.dialogs->answer(mb::No);
    // This asks at once, without a reader tick, although the reader is off. The text is the same
    // in either language, so the answer No is all it needs.
    link.testPort();
    EXPECT_EQ(t.dialogs->shown().back().text, q.text);

    port.failOpen = false;
    // Once the port opens, this is also the way back from No: it turns the reader timer on again.
    EXPECT_TRUE(link.reopenPort().ok());
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));
}

TEST_F(LinkTest, ResetPortWithoutQuestionLeavesTheReaderOnEvenWhenTheOpenFails)
{
    // "Resetear puerto" on a port that cannot be opened: no question at once,
    // the reader stays on, and its next tick asks.
    port.failOpen = true;
    const int before = port.opens;
    // The failure is only returned to the caller. The reader stays on, so the question comes from
    // its next tick and not from this call.
    EXPECT_FALSE(link.reopenPort().ok());
    EXPECT_EQ(port.opens, before + 2) << "closed and opened again";
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));
    t.dialogs->answer(mb::No);
    readerTick();
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown().front().title, kReconnectTitle);
    EXPECT_FALSE(link.timerEnabled(LinkTimer::Timer1));
}

TEST_F(LinkTest, TimersFollowTheLink)
{
    QStringList switched;
    link.setTimerListener([&](LinkTimer which, bool on) {
        switched << QStringLiteral("%1%2").arg(which == LinkTimer::Timer1 ? 1 : 2).arg(on ? "+" : "-");
    });
    link.stopTimers();
    link.startRun();
    decode(lap(1, 1, 4000));
    port.pending = QByteArray::fromHex("01");
    readerTick();
    // In pairs: stopTimers turns both off, startRun turns both on, the decoder tick turns its own
    // timer off and on around its work, and the reader tick does the same when it has bytes. Being
    // off during its own work keeps a tick from starting inside itself. Reader ticks without bytes
    // leave no entry here.
    EXPECT_EQ(switched, (QStringList{"1-", "2-", "1+", "2+", "2-", "2+", "1-", "1+"}));
    EXPECT_TRUE(t.app.run.ModeloIdentificado);

    // The coma panel closes: the link resets, the identification stays.
    link.stopTimers();
    // resumeRun empties the buffer and restarts both timers as a new start would, but keeps the
    // identified model, so the model check is not made again in the middle of a run.
    link.resumeRun();
    EXPECT_TRUE(t.app.run.ModeloIdentificado);
    EXPECT_EQ(link.PunteroEscritura(), -1);
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1) && link.timerEnabled(LinkTimer::Timer2));
}

}  // namespace link_test
