/*
 * Passes the link's phases and laps on to the timed-heat rules and clears failed_ before each
 * call, so the Status returned carries only a failure the rules reported during that call.
 */
#include "TimedHeatRun.h"

namespace vk {

TimedHeatRun::TimedHeatRun(timed::TimedHeatLaps& laps) : laps_(laps)
{
    laps_.report = [this](const ErrorInfo& e) { failed_ = e; };
}

Status TimedHeatRun::onPhase(const link::PhaseEvent& e)
{
    failed_.reset();
    if (e.phase == link::Phase::Fase1) laps_.Fase1();
    if (e.phase == link::Phase::FaseFinCarrera) laps_.runEnded();
    if (phaseShown) phaseShown(e);
    return failed_ ? Status(*failed_) : Status();
}

Status TimedHeatRun::onLap(const link::LapEvent& e)
{
    failed_.reset();
    laps_.lap(e);
    return failed_ ? Status(*failed_) : Status();
}

}  // namespace vk
