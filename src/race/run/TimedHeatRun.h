#pragma once
// The timed heat as a run object: the link's phases and laps reach the
// timed-heat rules (timed::TimedHeatLaps) while PantallaActiva is "Crono".
// The rules report a failed write once per run through their own callback;
// here it becomes the lap's result, which the link reports.
#include "RunObject.h"
#include "TimedHeat.h"

namespace vk {

class TimedHeatRun : public link::RunObject {
public:
    explicit TimedHeatRun(timed::TimedHeatLaps& laps);

    Status onPhase(const link::PhaseEvent& e) override;
    Status onLap(const link::LapEvent& e) override;

private:
    timed::TimedHeatLaps& laps_;
    std::optional<ErrorInfo> failed_;
};

}  // namespace vk
