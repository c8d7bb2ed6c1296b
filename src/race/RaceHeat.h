#pragma once
// What a race heat keeps beside the run's facts, owned by the run: the
// heat's lane order (the list as the heat runs it, additional seats numbered
// as lanes, and the hidden list as loaded), the lane rotation built from it,
// the race's counts (the tally) and the working tables with the lane grid,
// which show them. The race screen shows it; the heat's load, the lap's run
// object, the lane changes and the corrections work on it through the run,
// with or without the screen.
#include "HeatTally.h"
#include "LaneRotation.h"
#include "RaceSession.h"
#include "RaceTables.h"

#include <QString>
#include <memory>

namespace vk {

class RaceHeat : public RunPiece {
public:
    explicit RaceHeat(RaceSession& session) : tables(session.ArrayEntre, session.ArrayClas) {}

    RaceTables tables;
    LaneRotation rotation;
    // The race's counts as its laps make them: built from the race file at
    // each heat's load, changed by the laps, the corrections and the erases.
    HeatTally tally;
    // The heat's lane-change list and the hidden one.
    QString txtCambioCarril = QStringLiteral("1,3,5,7,9,11,13,15,2,4,6,8,10,12,14,16");
    QString txtCambioCarrilOculto;
};

// The race heat the session's run keeps; with none kept, a new one, which
// the run keeps from then on. Null with no run.
std::shared_ptr<RaceHeat> raceHeatOf(RaceSession& session);

}  // namespace vk
