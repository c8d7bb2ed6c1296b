#pragma once
// What the four parts of a race's run ask of each other, each through a
// narrow interface that Program, the composition root, hands over:
//   - the run's life (RaceRunLife): launch, relaunch, repeat, heat moves,
//     the practice's next turn, the end of the run, the laps it holds;
//   - the corrections of a running heat (RunCorrections): the lap
//     correction box, the manual entry and the team roster's driver change,
//     and the seats of a lane segment put back after a reload;
//   - the windows' lifetimes (RaceRunWindows): which run window is open,
//     opening them, and closing them without deleting any inside its own
//     event handler;
//   - the lap's fan-out to the windows (RaceLapFanOut): what the race
//     screen, the interface screens, the 40 panels, the team summary and
//     the diagnostics show of each lap and phase.
#include "ErrorInfo.h"
#include "LaunchScreens.h"
#include "RaceScreenHost.h"
#include "RaceScreenRules.h"

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace vk::iface {
class frmInter32;
class frmInterface;
}  // namespace vk::iface

namespace vk {

class frmCarreraGen;
class frmCarreraVPT;
class HeatFlow;
struct SeatDriver;

// The end of the run, once its windows have closed (the run's life).
class RunEnding {
public:
    virtual ~RunEnding() = default;
    // What the run fixed at its start is let go (and kept for a repeat).
    virtual void endRun() = 0;
};

// The running race heat's flow (the run's life), through whose rule the
// boxes of its corrections answer: from the heat run's beginning to the
// run's end, null otherwise.
class HeatFlowOwner {
public:
    virtual ~HeatFlowOwner() = default;
    virtual HeatFlow* heatFlow() const = 0;
};

// What the run's life asks of the corrections of a running heat (the
// corrections), beside the boxes of the race screen's correction tools,
// which it hands to each race screen.
class HeatCorrections : public RaceScreenCorrections {
public:
    // The run's driver of `team` with his name, as the lane panels show him.
    virtual SeatDriver teamDriver(int64_t team) = 0;
    // The seats back on the lanes of lane segment `segment` after a reload
    // of the heat.
    virtual void restoreSegment(int segment) = 0;
};

// The laps the race file has not taken yet, as the race screen shows them
// (the run's life).
class HeldLapsDisplay {
public:
    virtual ~HeldLapsDisplay() = default;
    // The count to the race screen; the retry timer on while laps are held.
    virtual void showHeldLaps() = 0;
};

// The windows a lap or a phase redraws (the windows' lifetimes).
class LapScreens {
public:
    virtual ~LapScreens() = default;
    // The race screen, while one is loaded (perhaps closing).
    virtual frmCarreraVPT* raceScreen() const = 0;
    // The 8-lane screen of port `port` (0 to 3), loaded when missing.
    virtual iface::frmInterface* interfaceScreen(int port) = 0;
    // The 40-panel screen while it is loaded, never loading it; null once a
    // teardown has closed it.
    virtual iface::frmInter32* loadedInter32() const = 0;
    // The provisional standings, loaded hidden when they are not.
    virtual frmCarreraGen* loadStandings() = 0;
    // A line of the diagnostics window's trace, while that window is open.
    virtual void appendTrace(const QString& line) = 0;
};

// The run windows as the run's life opens and shows them (the windows'
// lifetimes); also what a race screen's tools open of them.
class RunScreens : public LapScreens, public RaceScreenWindows, public LaunchScreens {
public:
    // A new race screen, made and owned, with `services` as what it asks of
    // the run (these run windows answer for its windows themselves); the one
    // before lets its 40-panel seats go, and the new one's go to the 40-panel
    // screen (loaded hidden), which shows each team's driver as `driverOf`
    // gives him.
    virtual frmCarreraVPT* newRaceScreen(const RaceScreenServices& services,
                                         std::function<SeatDriver(int64_t team)> driverOf) = 0;
    // The 40-panel screen this run loaded, until it is deleted (perhaps
    // closed by a teardown); null: none.
    virtual iface::frmInter32* inter32() const = 0;
    // The 40-panel screen, loaded (hidden) when it is not.
    virtual iface::frmInter32* loadInter32() = 0;
    // A window made elsewhere for the run (a correction box) handed to the
    // one owner of the run windows; where new windows go.
    virtual void own(QWidget* w) = 0;
    virtual QWidget* parentForWindow() const = 0;
};

}  // namespace vk
