#pragma once
// The lap's fan-out to the windows of a race heat: the observers of the race
// heat's run object that redraw after each lap and phase, in this order: the
// team summary, the windows (the 8-lane screens' TiempoInterface, the 40
// panels' pass, the race screen's seat; at a phase the standings, the lamps,
// the race screen and the panels' colour), then the diagnostics trace. It
// stores nothing: the run object has applied the lap before any of them.
//
// The 40 panels' counts (each seat's laps of the race and of the running
// lane segment) follow the run's tally: they are shown again at every
// change of it (a lap, a hand correction, an erase, a heat's load) and at
// every recomputation of the standings (the segment or the heat moved),
// not only at the seat's next pass.
#include "HeatTally.h"
#include "RaceHeatRun.h"
#include "RunRoles.h"

#include <QMetaObject>
#include <functional>
#include <memory>

namespace vk {

class Arvendo;
class LiveClassification;
class RaceLapSummary;
class RaceSession;
class RaceTables;
class TeamSummary;

class RaceLapFanOut : public RaceHeatObserver {
public:
    // `screens` are the windows a lap redraws; `held` shows the laps the
    // race file has not taken yet after each lap and phase; `summaryFault`
    // reports a failure of the team summary.
    RaceLapFanOut(Arvendo& app, RaceSession& session, TeamSummary& summary, LapScreens& screens, HeldLapsDisplay& held,
                  std::function<void(const ErrorInfo&)> summaryFault);
    ~RaceLapFanOut() override;

    // The observers joined to the heat's run object `run`, whose tables are
    // the race screen's `tables` and whose counts are `tally`; the 40
    // panels' counts follow `tally` and each recomputation of
    // `classification`. Those of an earlier run object go.
    void attach(RaceHeatRun& run, RaceTables& tables, HeatTally& tally, LiveClassification& classification);
    // The observers let go (their run object has gone).
    void detach();

    // Each seat's panel of the 40-panel screen, while it is loaded, shows
    // the seat's competitor's laps of the race and of the running segment
    // as the run's tally counts them now.
    void showPanelCounts();

    // The window steps of a lap: the interface screens' TiempoInterface,
    // the 40 panels and the race screen's redraw of the seat.
    void raceLap(const RaceLap& lap) override;
    // The window steps of a phase: the standings back to the current lane
    // change, the interface lamps, the race screen, the panels' colour.
    void racePhase(const link::PhaseEvent& e) override;

private:
    Arvendo& app_;
    RaceSession& session_;
    TeamSummary& summary_;
    LapScreens& screens_;
    HeldLapsDisplay& held_;
    std::function<void(const ErrorInfo&)> summaryFault_;
    std::unique_ptr<RaceLapSummary> lapSummary_;
    std::unique_ptr<RaceTrace> trace_;
    HeatTally::Watch tallyWatch_;
    QMetaObject::Connection standingsWatch_;
};

}  // namespace vk
