// The heat's phase and its rules: which heat command a phase allows and how
// the lap counter moves the phase.
#include "HeatCommands.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace heat_stage_test {

using namespace vk;

TEST(HeatStage, CommandsAllowedPerPhase)
{
    // Every command moves the heat, its lanes or its laps: all of them
    // between segments and heats, none while a segment runs or waits for
    // its lane change or question, none over the coma panel.
    const struct {
        HeatPhase phase;
        bool allowed;
    } table[] = {{HeatPhase::Loaded, true},        {HeatPhase::Waiting, true}, {HeatPhase::Running, false},
                 {HeatPhase::SegmentEnded, false}, {HeatPhase::Aborted, false}, {HeatPhase::ComaOpen, false},
                 {HeatPhase::Finished, true}};
    constexpr HeatCommand commands[] = {HeatCommand::RepeatHeat,   HeatCommand::NextHeat,
                                        HeatCommand::LaneChange,   HeatCommand::RepeatLane,
                                        HeatCommand::PreviousHeat, HeatCommand::FinishHeat,
                                        HeatCommand::PreviousLaneChange};
    for (const auto& row : table)
        for (HeatCommand command : commands) {
            EXPECT_EQ(heatCommandAllowed(command, row.phase), row.allowed) << int(row.phase) << ' ' << int(command);
            HeatStage stage;
            stage.set(row.phase);
            EXPECT_EQ(stage.allows(command), row.allowed) << int(row.phase) << ' ' << int(command);
        }
}

TEST(HeatStage, CloseRequestsFollowThePhase)
{
    // The operator's close is taken between segments and heats and over the
    // coma panel, refused while a segment runs, has ended or was aborted;
    // the program's own close is always taken.
    const struct {
        HeatPhase phase;
        bool operatorMayClose;
    } table[] = {{HeatPhase::Loaded, true},        {HeatPhase::Waiting, true}, {HeatPhase::Running, false},
                 {HeatPhase::SegmentEnded, false}, {HeatPhase::Aborted, false}, {HeatPhase::ComaOpen, true},
                 {HeatPhase::Finished, true}};
    for (const auto& row : table) {
        HeatStage stage;
        stage.set(row.phase);
        EXPECT_EQ(stage.mayClose(false), row.operatorMayClose) << int(row.phase);
        EXPECT_TRUE(stage.mayClose(true)) << int(row.phase);
    }
}

TEST(HeatStage, TheLapCounterAndTheAbortMoveThePhase)
{
    HeatStage stage;
    stage.segmentStarted();
    EXPECT_EQ(stage.phase(), HeatPhase::Running);
    stage.segmentEnded();
    EXPECT_EQ(stage.phase(), HeatPhase::SegmentEnded);
    stage.aborted();
    EXPECT_EQ(stage.phase(), HeatPhase::Aborted);
    // Over the coma panel an abort leaves the heat as it is.
    stage.set(HeatPhase::ComaOpen);
    stage.aborted();
    EXPECT_EQ(stage.phase(), HeatPhase::ComaOpen);
}

// What the counter's start settles of the segment before it: the pending
// lane change is made first; after an abort the seats stay, and the aborted
// run's laps are void only when the abort cut a running segment short.
TEST(HeatStage, TheStartSettlesWhatThePreviousSegmentLeftPending)
{
    // Steps before the start: S a start, E an end, A an abort, C a command,
    // R the lane's repeat asked, L its erase done.
    struct Case {
        const char* before;
        bool laneChangeFirst, questionWithdrawn, abortedRunErased;
    } cases[] = {
        {"SE", true, false, false},    // the end's lane change
        {"SA", false, true, true},     // an abort of the running segment
        {"SAA", false, true, true},    // aborted twice
        // An abort after the end voids nothing: the segment ended whole,
        // and the start that follows is the next segment's, after the lane
        // change its end armed.
        {"SEA", true, true, false},
        {"A", false, true, false},     // an abort on a heat just loaded
        {"SAC", false, false, false},  // the question answered by a command
        // The question answered "repeat the lane" and its erase declined:
        // the start runs the segment again on the same seats, its aborted
        // run void; once the erase is done nothing is left to erase.
        {"SAR", false, false, true},
        {"SARL", false, false, false},
        {"SEAR", false, false, false},  // nothing void after an end
        {"SARA", false, true, true},    // the menu's abort after the declined erase
    };
    for (const Case& c : cases) {
        HeatStage stage;
        for (const char* k = c.before; *k; ++k) {
            switch (*k) {
            case 'S': stage.segmentStarted(); break;
            case 'E': stage.segmentEnded(); break;
            case 'A': stage.aborted(); break;
            case 'C': stage.commandRun(HeatCommand::LaneChange); break;
            case 'R':  // as the question's answer runs it: between segments first
                stage.set(HeatPhase::Waiting);
                stage.commandRun(HeatCommand::RepeatLane);
                break;
            case 'L': stage.laneRepeated(); break;
            }
        }
        const HeatStage::Start s = stage.segmentStarted();
        EXPECT_EQ(s.laneChangeFirst, c.laneChangeFirst) << c.before;
        EXPECT_EQ(s.questionWithdrawn, c.questionWithdrawn) << c.before;
        EXPECT_EQ(s.abortedRunErased, c.abortedRunErased) << c.before;
        // Nothing is left pending for the start after.
        const HeatStage::Start again = stage.segmentStarted();
        EXPECT_FALSE(again.laneChangeFirst || again.questionWithdrawn || again.abortedRunErased) << c.before;
    }
}

// Each start of the counter begins a new run, one above the last (the last
// the race file knows of at a heat's load); an abort of a running segment
// makes its run void, and that run is the one the next start erases, once.
TEST(HeatStage, TheVoidRunIsTheAbortedRunByItsNumber)
{
    HeatStage stage;
    stage.setRun(6);
    stage.segmentStarted();
    EXPECT_EQ(stage.run(), 7);
    stage.segmentEnded();
    stage.aborted();  // after the end: nothing void
    EXPECT_EQ(stage.voidRun(), 0);
    stage.segmentStarted();
    EXPECT_EQ(stage.run(), 8);
    stage.aborted();
    EXPECT_EQ(stage.voidRun(), 8);
    stage.aborted();  // the menu's abort after the counter's: the same run
    EXPECT_EQ(stage.voidRun(), 8);
    const HeatStage::Start rerun = stage.segmentStarted();
    EXPECT_TRUE(rerun.abortedRunErased);
    EXPECT_EQ(rerun.voidRun, 8);
    EXPECT_EQ(stage.run(), 9);
    EXPECT_EQ(stage.voidRun(), 0);
    // A heat resumed on an aborted segment: its void run is due until the
    // next start or the lane's repeat.
    HeatStage resumed;
    resumed.setRun(9);
    resumed.abortedRunDue(8);
    EXPECT_EQ(resumed.voidRun(), 8);
    EXPECT_EQ(resumed.segmentStarted().voidRun, 8);
    EXPECT_EQ(resumed.run(), 10);
    // The menu's gate is one fact of the same abort record.
    resumed.setCarreraAbortada(true);
    EXPECT_TRUE(resumed.CarreraAbortada());
}

}  // namespace heat_stage_test

namespace heat_stage_test {

// The heat's own flow reaches a phase only from where it may: a phase it
// does not allow is refused and nothing changes. The counter's end ends
// only a segment that runs (or one a relaunch left running); a lap with no
// start seen starts the segment only between segments.
TEST(HeatStage, APhaseTheStageDoesNotAllowIsRefused)
{
    const struct {
        HeatPhase from;
        bool loaded, waiting, coma, finished, ends, lapStarts;
    } table[] = {
        {HeatPhase::Loaded, true, true, true, false, false, true},
        {HeatPhase::Waiting, true, true, true, false, false, true},
        {HeatPhase::Running, true, false, false, false, true, false},
        {HeatPhase::SegmentEnded, true, true, false, false, true, false},
        {HeatPhase::Aborted, true, true, false, false, false, false},
        {HeatPhase::ComaOpen, true, false, false, true, false, true},
        {HeatPhase::Finished, true, true, true, false, false, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(int(row.from));
        for (const auto& [to, allowed] : {std::pair{HeatPhase::Loaded, row.loaded}, std::pair{HeatPhase::Waiting, row.waiting},
                                          std::pair{HeatPhase::ComaOpen, row.coma}, std::pair{HeatPhase::Finished, row.finished}}) {
            HeatStage s;
            s.set(row.from);
            EXPECT_EQ(s.reach(to), allowed) << int(to);
            EXPECT_EQ(s.phase(), allowed ? to : row.from) << int(to);
        }
        for (HeatPhase counterOnly : {HeatPhase::Running, HeatPhase::SegmentEnded, HeatPhase::Aborted}) {
            HeatStage s;
            s.set(row.from);
            EXPECT_FALSE(s.reach(counterOnly));
        }
        HeatStage ended;
        ended.set(row.from);
        EXPECT_EQ(ended.segmentEnded(), row.ends);
        EXPECT_EQ(ended.laneChangePending(), row.from == HeatPhase::Running);
        HeatStage lap;
        lap.set(row.from);
        lap.setRun(4);
        EXPECT_EQ(lap.lapWithoutStart().taken, row.lapStarts);
        EXPECT_EQ(lap.run(), row.lapStarts ? 5 : 4);
    }
    // A heat left with its segment running goes on in that run at its
    // next lap, ends it at the counter's end, and makes it void when the
    // counter starts the segment again.
    HeatStage left;
    left.setRun(3);
    left.runInterruptedDue(3);
    EXPECT_TRUE(left.lapWithoutStart().taken);
    EXPECT_EQ(left.run(), 3);
    HeatStage ending;
    ending.runInterruptedDue(3);
    EXPECT_TRUE(ending.segmentEnded());
    HeatStage again;
    again.runInterruptedDue(3);
    const HeatStage::Start rerun = again.segmentStarted();
    EXPECT_TRUE(rerun.abortedRunErased);
    EXPECT_EQ(rerun.voidRun, 3);
    EXPECT_EQ(again.run(), 4);
    // The counter runs the heat on over the coma panel (its frames decoded
    // as the panel's answer comes): a start runs the segment as a new run.
    HeatStage coma;
    coma.set(HeatPhase::ComaOpen);
    coma.setRun(4);
    EXPECT_TRUE(coma.segmentStarted().taken);
    EXPECT_EQ(coma.phase(), HeatPhase::Running);
    EXPECT_EQ(coma.run(), 5);
    // The runs whose laps were erased: the void run at the counter's rerun
    // and at the lane's repeat; none else.
    HeatStage erased;
    erased.setRun(6);
    erased.set(HeatPhase::Running);
    erased.aborted();
    EXPECT_FALSE(erased.runErased(6)) << "aborted, its laps still stand";
    erased.segmentStarted();
    EXPECT_TRUE(erased.runErased(6));
    erased.aborted();
    erased.commandRun(HeatCommand::RepeatLane);
    EXPECT_FALSE(erased.runErased(7)) << "the repeat asks first";
    erased.laneRepeated();
    EXPECT_TRUE(erased.runErased(7));
    EXPECT_FALSE(erased.runErased(0));
}

}  // namespace heat_stage_test

#include "HeatTicket.h"
#include "TestRun.h"

namespace heat_stage_test {

namespace {

// Heat 1 left by a kill while run 3 drove its lane segment 1 (index 1), the
// run launched again on it: the heat waits, its next laps run 3's.
ActiveRun& relaunchedInRunThree(RaceSession& s)
{
    ActiveRun& run = vk::test::liveRun(s);
    run.loadHeat(1, 0);
    run.toSegment(1);
    run.runInterruptedDue(3);
    return run;
}

}  // namespace

// The one rule every box of a running heat answers through, on a heat a
// relaunch left running. What the counter does while the box is open
// refuses, or not, each kind of answer: a heat command (Move), a driver
// change (Drivers), a lap added or removed (Laps), a lane's result typed
// by hand (Result). The counter going on with the run the relaunch left
// is no start: the driver change and the lap correction apply to that run;
// a result typed before its laps came would erase them, and the heat
// commands would act on a segment that runs.
TEST(BoxRule, AfterARelaunchTheRunThatGoesOnIsTheSameRun)
{
    using M = HeatMove;
    struct Row {
        const char* counter;  // L a lap with no start, S a start, E an end, A an abort
        M move, drivers, laps, result;
    } rows[] = {
        {"", M::None, M::None, M::None, M::None},
        {"L", M::RunWentOn, M::None, M::None, M::RunWentOn},
        {"LL", M::RunWentOn, M::None, M::None, M::RunWentOn},
        {"LE", M::CounterEnded, M::CounterEnded, M::None, M::RunWentOn},
        {"LA", M::CounterAborted, M::CounterAborted, M::None, M::RunWentOn},
        // The counter starts the segment again: run 3's laps are void.
        {"S", M::CounterStarted, M::CounterStarted, M::RunVoided, M::RunVoided},
        // A start after its laps: a new run on the box's segment.
        {"LS", M::CounterStarted, M::CounterStarted, M::CounterStarted, M::CounterStarted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.counter);
        RaceSession s;
        ActiveRun& run = relaunchedInRunThree(s);
        const BoxTicket asked = boxTicketOf(run, Table2D{});
        EXPECT_EQ(asked.segmentRun, 3);
        EXPECT_EQ(asked.runGoingOn, 3);
        for (const char c : std::string(row.counter)) {
            if (c == 'L') run.lapWithoutStart();
            if (c == 'S') {
                run.segmentStarted();
                run.segmentRunning();
            }
            if (c == 'E') run.segmentEnded();
            if (c == 'A') run.aborted();
        }
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Move, &run), row.move);
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Drivers, &run), row.drivers);
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Laps, &run), row.laps);
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Result, &run), row.result);
    }
}

// A box opened while its run runs, and one opened between segments before
// the counter's next start: laps coming in a run the box found running are
// no move; a start is a move for every kind but the lap correction of a
// segment the new run does not drive.
TEST(BoxRule, ABoxOpenedInARunningOrWaitingHeat)
{
    using M = HeatMove;
    struct Row {
        bool openedRunning;
        bool nextSegment;  // the start comes after a lane change
        M move, drivers, laps, result;
    } rows[] = {
        {true, false, M::None, M::None, M::None, M::None},  // laps only
        {false, false, M::CounterStarted, M::CounterStarted, M::CounterStarted, M::CounterStarted},
        {false, true, M::CounterStarted, M::CounterStarted, M::None, M::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(&row - rows));
        RaceSession s;
        ActiveRun& run = vk::test::liveRun(s);
        run.loadHeat(1, 0);
        run.heatRunBegun();
        run.segmentStarted();
        run.segmentRunning();
        if (!row.openedRunning) {
            run.segmentEnded();
            run.phaseReached(HeatPhase::Waiting);
            ASSERT_TRUE(run.commandRun(HeatCommand::LaneChange));  // the seats moved (or not) by hand
        }
        const BoxTicket asked = boxTicketOf(run, Table2D{});
        EXPECT_EQ(asked.runGoingOn, 0);
        if (!row.openedRunning) {
            if (row.nextSegment) run.toSegment(1);
            run.segmentStarted();
            run.segmentRunning();
        }
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Move, &run), row.move);
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Drivers, &run), row.drivers);
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Laps, &run), row.laps);
        EXPECT_EQ(answerMovedSince(asked, BoxAnswer::Result, &run), row.result);
    }
}

// What the operator is told, in his language: the counter that went on
// with the run is no start, and a box that stays open names the button to
// press again.
TEST(BoxRule, TheRefusalSaysWhatTheCounterDidAndWhatToDoNext)
{
    RaceSession s;
    ActiveRun& run = relaunchedInRunThree(s);
    struct Row {
        HeatMove move;
        uint8_t idioma;
        const char* again;
        const char* text;
    } rows[] = {
        {HeatMove::RunWentOn, 1, "",
         "El cuenta vueltas ha seguido con la manga 1 (cambio de carril 2) mientras se esperaba la respuesta: no se ha "
         "hecho nada, y la manga sigue como la lleva el cuenta vueltas."},
        {HeatMove::RunWentOn, 2, "",
         "The lap counter went on with heat 1 (lane change 2) while the answer was awaited: nothing was done, and the "
         "heat goes on as the lap counter runs it."},
        {HeatMove::CounterEnded, 1, "Aplicar",
         "El cuenta vueltas ha terminado la manga 1 (cambio de carril 2) mientras se esperaba la respuesta: no se ha "
         "hecho nada. Pulse \"Aplicar\" de nuevo para hacerlo en la manga tal como está ahora."},
        {HeatMove::CounterStarted, 2, "Add driver",
         "The lap counter started heat 1 (lane change 2) while the answer was awaited: nothing was done, and the heat "
         "goes on as the lap counter runs it. Press \"Add driver\" again to do it in the heat as it is now."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(heatMovedText(row.move, run, row.idioma, std::nullopt, QString::fromUtf8(row.again)),
                  QString::fromUtf8(row.text));
}

}  // namespace heat_stage_test
