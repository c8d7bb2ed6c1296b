#pragma once
// What a run screen (race, timed heat, practice) implements to receive the
// lap counter's events. The link calls it inside the decoder tick, with the
// decoder timer off; a call must not wait for the operator.
#include "EventDecoder.h"

namespace vk::link {

class RunScreen {
public:
    virtual ~RunScreen() = default;

    // The screen's own steps for a phase (0xA1 to 0xA7): status text, lights,
    // clock, buttons, the interface screen's lamps (only when e.lamps(), on
    // the instance of port e.port). Before the call the link has done the
    // steps common to every screen (SegundosAcumulados at 0xA1 and 0xA5,
    // HoraInicio at 0xA2) and, on the race screen, cleared CarreraAbortada
    // and written the heat start at 0xA1; after it, the race screen's lane
    // segment is written at 0xA1, 0xA4 and 0xA7.
    virtual void onPhase(const PhaseEvent& e) = 0;

    // A lap on lane e.lane (0 for lane 1) that passed the lane count
    // filter. e.timeValue() is the lap time number to store and compare
    // (kNoTime when the frame carries no readable time).
    virtual void onLap(const LapEvent& e) = 0;
};

}  // namespace vk::link
