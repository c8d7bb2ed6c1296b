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
