// The follow-ups of a segment (the automatic lane change and the question
// after an abort): when their timer's tick runs them, and how an open
// correction box holds them until it closes.
#include "HeatFollowUps.h"

#include <gtest/gtest.h>

#include <functional>

// This file's own names, apart from those of the files compiled with it.
namespace heat_follow_ups_test {

using namespace vk;

namespace {
using Kind = HeatFollowUps::Kind;
using Tick = HeatFollowUps::Tick;

HeatStage ended()
{
    HeatStage s;
    s.segmentStarted();
    s.segmentEnded();
    return s;
}
}  // namespace

TEST(HeatFollowUps, ATickRunsOnlyWhatTheStageStillWaitsFor)
{
    const struct {
        const char* what;
        std::function<HeatStage()> stage;
        Tick lane;
        Tick question;
    } table[] = {
        {"a heat just loaded", [] { return HeatStage(); }, Tick::Skip, Tick::Skip},
        {"a segment ended", ended, Tick::Run, Tick::Skip},
        {"a running segment aborted",
         [] {
             HeatStage s;
             s.segmentStarted();
             s.aborted();
             return s;
         },
         Tick::Skip, Tick::Run},
        // The end's lane change stays due for the next start, but after the
        // abort only the question decides.
        {"an ended segment aborted",
         [] {
             HeatStage s = ended();
             s.aborted();
             return s;
         },
         Tick::Skip, Tick::Run},
        {"the next segment started",
         [] {
             HeatStage s = ended();
             s.segmentStarted();
             return s;
         },
         Tick::Skip, Tick::Skip},
        {"a heat resumed on an ended segment, over its coma panel",
         [] {
             HeatStage s;
             s.set(HeatPhase::ComaOpen);
             s.laneChangeDue();
             return s;
         },
         Tick::Skip, Tick::Skip},
    };
    for (const auto& row : table) {
        HeatFollowUps f;
        EXPECT_EQ(f.due(Kind::LaneChange, row.stage()), row.lane) << row.what;
        EXPECT_EQ(f.due(Kind::Question, row.stage()), row.question) << row.what;
    }
}

TEST(HeatFollowUps, ATickWhileTheSameFollowUpRunsDoesNothing)
{
    HeatStage s = ended();
    s.aborted();
    HeatFollowUps f;
    f.running(Kind::Question, true);
    EXPECT_EQ(f.due(Kind::Question, s), Tick::Skip);
    f.running(Kind::Question, false);
    EXPECT_EQ(f.due(Kind::Question, s), Tick::Run);
}

TEST(HeatFollowUps, AnOpenBoxHoldsThemUntilTheLastOneCloses)
{
    HeatStage s = ended();
    HeatFollowUps f;
    f.hold(true);
    f.hold(true);
    EXPECT_EQ(f.due(Kind::LaneChange, s), Tick::Deferred);
    EXPECT_TRUE(f.hold(false).empty()) << "a box is still open";
    EXPECT_EQ(f.hold(false), std::vector<Kind>{Kind::LaneChange});
    EXPECT_TRUE(f.hold(false).empty()) << "released once; a close without a hold counts for nothing";
    EXPECT_EQ(f.due(Kind::LaneChange, s), Tick::Run);

    // Both came due: the lane change first. A start of the counter that
    // settled one meanwhile withdraws it.
    s.aborted();
    HeatStage both = ended();
    f.hold(true);
    EXPECT_EQ(f.due(Kind::LaneChange, both), Tick::Deferred);
    EXPECT_EQ(f.due(Kind::Question, s), Tick::Deferred);
    EXPECT_EQ(f.hold(false), (std::vector<Kind>{Kind::LaneChange, Kind::Question}));
    f.hold(true);
    EXPECT_EQ(f.due(Kind::LaneChange, both), Tick::Deferred);
    EXPECT_EQ(f.due(Kind::Question, s), Tick::Deferred);
    f.withdraw(Kind::LaneChange);
    EXPECT_EQ(f.hold(false), std::vector<Kind>{Kind::Question});
}

TEST(HeatFollowUps, TheCountersPhasesSettleWhatIsHeld)
{
    // The end arms the lane change; held by a box, it waits. An abort
    // then withdraws it and arms the question: the release runs only that.
    HeatStage s;
    s.segmentStarted();
    HeatFollowUps f;
    f.hold(true);
    s.segmentEnded();
    EXPECT_TRUE(f.segmentEnded(s));
    EXPECT_EQ(f.due(Kind::LaneChange, s), Tick::Deferred);
    s.aborted();
    EXPECT_TRUE(f.aborted(s));
    EXPECT_FALSE(f.deferred(Kind::LaneChange));
    EXPECT_EQ(f.due(Kind::Question, s), Tick::Deferred);
    // The counter's start settles the question: nothing runs at the release.
    const HeatStage::Start start = s.segmentStarted();
    f.segmentStarted();
    EXPECT_TRUE(start.questionWithdrawn);
    EXPECT_TRUE(f.hold(false).empty());
    // An end over the coma panel arms nothing.
    s.set(HeatPhase::ComaOpen);
    s.segmentEnded();
    EXPECT_FALSE(f.segmentEnded(s));
    s.aborted();
    EXPECT_FALSE(f.aborted(s));
}

}  // namespace heat_follow_ups_test
