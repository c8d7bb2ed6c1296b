#pragma once
// The timed heat as a run object: the link's phases and laps reach the
// timed-heat rules (timed::TimedHeatLaps) while a timed heat runs.
// The rules report a failed write once per run through their own callback;
// here it becomes the lap's result, which the link reports.
#include "RunObject.h"
#include "TimedHeat.h"

#include <functional>

namespace vk {

class TimedHeatRun : public link::RunObject {
public:
    explicit TimedHeatRun(timed::TimedHeatLaps& laps);

    // The timed heat screen follows every phase after the rules (status
    // text, buttons, clock, the next-pilot timer).
    std::function<void(const link::PhaseEvent&)> phaseShown;

    Status onPhase(const link::PhaseEvent& e) override;
    Status onLap(const link::LapEvent& e) override;

private:
    timed::TimedHeatLaps& laps_;
    std::optional<ErrorInfo> failed_;
};

}  // namespace vk
