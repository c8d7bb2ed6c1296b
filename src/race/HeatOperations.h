#pragma once
// The race screen's heat operations joined to the world around it: the lane
// change and its undo, the repeat of a lane (LaneChangeFlow), next and
// previous heat (HeatMoves), finishing a heat and its coma (ComaEntry). Their
// calls to the link, the heat loader and the 40-panel screen go to the
// screen's RaceHeatServices (a missing one is reported once), their
// failures to TrataError, and what they show to the screen's hooks.
#include "ComaEntry.h"
#include "HeatMoves.h"
#include "LaneChange.h"

#include <functional>

namespace vk {

class RaceHeatServices;

// What the heat operations ask of the race screen.
struct HeatScreenHooks {
    // The hourglass on (true) and off.
    std::function<void(bool)> busy;
    // Before the heat is left: laps still held and the operator stays (false).
    std::function<bool()> mayLeaveHeat;
    // CarregaGen of the screen's classification with a lane change's index.
    std::function<void(int cambioCarril)> classification;
    // The lane grid drawn now, and shown.
    std::function<void()> repaintGrid;
    std::function<void()> showGrid;
    // The coma panel shown (its heat's comas) or hidden.
    std::function<void(bool)> showComaPanel;
    // The coma closed: the heat is over, the next may be loaded.
    std::function<void()> heatFinished;
};

class HeatOperations {
public:
    HeatOperations(Arvendo& app, RaceSession& session, RaceScreenModel& model, HeatScreenHooks screen);
    void setServices(RaceHeatServices* services) { services_ = services; }

    LaneChangeFlow lane;
    HeatMoves moves;
    ComaEntry coma;

private:
    void joinLaneChange();
    void joinHeatMoves();
    void joinComa();
    RaceHeatServices* services();

    Arvendo& app_;
    RaceScreenModel& model_;
    HeatScreenHooks screen_;
    RaceHeatServices* services_ = nullptr;
    bool missingShown_ = false;
};

}  // namespace vk
