#pragma once
// What the link hands its events to. The run object of the kind of run that
// is on (race heat, timed heat, practice: plain classes without widgets) applies
// the rules of its run to the session's tables and writes the race file;
// any number of observers (the interface screens, the diagnostics trace)
// follow the same events after it. Both are called inside the decoder tick
// with the decoder timer off: nothing here may wait for the operator.
#include "ErrorInfo.h"
#include "EventDecoder.h"

namespace vk::link {

// The kinds of run the link hands its events to, by what is running: the
// heat of a race or of a quick race, a timed heat, a practice.
enum class RunKind { RaceHeat, TimedHeat, Practice };

class RunObject {
public:
    virtual ~RunObject() = default;

    // The run's own steps for a phase (0xA1 to 0xA7): status text, lights,
    // clock, buttons, the interface screen's lamps (only when e.lamps(), on
    // the instance of port e.port). Before the call the link has done the
    // steps common to every screen (SegundosAcumulados at 0xA1 and 0xA5,
    // HoraInicio at 0xA2) and, on the race screen, cleared CarreraAbortada
    // and written the heat start at 0xA1; after it, the race screen's lane
    // segment is written at 0xA1, 0xA4 and 0xA7.
    virtual Status onPhase(const PhaseEvent& e) = 0;

    // A lap on lane e.lane (0 for lane 1) that passed the lane count
    // filter. e.timeValue() is the lap time number to store and compare
    // (laptime::NoTime when the frame carries no readable time). A failed step is
    // returned: the link reports it (once per run and step) and goes on with
    // the next frame; the run object goes on with its next steps itself.
    virtual Status onLap(const LapEvent& e) = 0;
};

// Follows the link's events after the run object has handled them.
class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    virtual void linkPhase(const PhaseEvent& e) {}
    virtual void linkLap(const LapEvent& e) {}
    // A lap frame whose lane or lap number could not be read.
    virtual void linkLapDropped(const LapEvent& e, LapDrop why) {}
};

}  // namespace vk::link
