#pragma once
// The follow-ups of a lane segment on the race screen, without timers: the
// automatic lane change after the segment's end (Timer2) and the question
// after an abort (Timer3). Each comes due when its timer fires; it runs
// only while the heat's stage still waits for it. While a correction box is
// open (held) a follow-up that comes due waits, and runs once the last box
// has closed, so that a correction lands on the segment it was typed for.
// A follow-up that waits for the operator (its box open) makes another tick
// of the same follow-up do nothing.
#include "HeatStage.h"

#include <vector>

namespace vk {

class HeatFollowUps {
public:
    enum class Kind { LaneChange, Question };
    enum class Tick {
        Skip,      // nothing pending for it, or it is running already
        Deferred,  // held by an open box: it runs at the release
        Run,       // it runs now
    };
    // The lap counter's phases through the follow-ups, each told after the
    // run has moved its stage. The start of a segment settles both
    // follow-ups (the lane change still pending is made at once, the
    // question is withdrawn): neither waits any more.
    void segmentStarted();
    // The end of a segment, with the stage it left: true when the lane
    // change's timer starts.
    bool segmentEnded(const HeatStage& stage);
    // An abort withdraws the lane change (the question decides the lane, so
    // the pilots never move twice): true when the question's timer starts.
    bool aborted(const HeatStage& stage);

    // The follow-up's timer came due, with the heat's stage as it is now.
    Tick due(Kind kind, const HeatStage& stage);

    // A correction box opens (true) or closes. When the last one closes, the
    // follow-ups deferred meanwhile, each once, lane change first.
    std::vector<Kind> hold(bool on);
    bool held() const { return holds_ > 0; }

    // The follow-up no longer waits: the lap counter's start settled it, or
    // an abort withdrew the lane change.
    void withdraw(Kind kind) { slot(kind).deferred = false; }
    bool deferred(Kind kind) const { return slot(kind).deferred; }

    // The follow-up runs (its box may be open) until `running(kind, false)`.
    void running(Kind kind, bool on) { slot(kind).running = on; }

private:
    struct Slot {
        bool running = false;
        bool deferred = false;
    };
    Slot& slot(Kind kind) { return kind == Kind::LaneChange ? lane_ : question_; }
    const Slot& slot(Kind kind) const { return kind == Kind::LaneChange ? lane_ : question_; }

    Slot lane_;
    Slot question_;
    int holds_ = 0;
};

}  // namespace vk
