#include "HeatFollowUps.h"

namespace vk {

void HeatFollowUps::segmentStarted()
{
    withdraw(Kind::LaneChange);
    withdraw(Kind::Question);
}

bool HeatFollowUps::segmentEnded(const HeatStage& stage) { return stage.laneChangePending(); }

bool HeatFollowUps::aborted(const HeatStage& stage)
{
    withdraw(Kind::LaneChange);
    return stage.questionPending();
}

HeatFollowUps::Tick HeatFollowUps::due(Kind kind, const HeatStage& stage)
{
    Slot& s = slot(kind);
    // A finished heat's lanes stay as they were over its coma panel. A lane
    // change the counter's start has made already is not made again; after
    // an abort the question decides, or the counter's next start.
    const HeatPhase phase = stage.phase();
    const bool pending = kind == Kind::LaneChange
                             ? phase != HeatPhase::Aborted && stage.laneChangePending()
                             : stage.questionPending();
    if (s.running || phase == HeatPhase::ComaOpen || !pending) return Tick::Skip;
    if (holds_ > 0) {
        s.deferred = true;
        return Tick::Deferred;
    }
    return Tick::Run;
}

std::vector<HeatFollowUps::Kind> HeatFollowUps::hold(bool on)
{
    if (on) {
        ++holds_;
        return {};
    }
    if (holds_ == 0 || --holds_ > 0) return {};
    std::vector<Kind> now;
    for (Kind kind : {Kind::LaneChange, Kind::Question})
        if (slot(kind).deferred) {
            slot(kind).deferred = false;
            now.push_back(kind);
        }
    return now;
}

}  // namespace vk
