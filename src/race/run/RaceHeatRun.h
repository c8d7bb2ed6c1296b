#pragma once
// The race heat as a run object: what a race lap and a race phase do to the
// session's tables and to the race file, without widgets. The link hands it
// every lap while a race's or a quick race's heat runs; the race screen, the
// interface screens and the diagnostics trace observe it and redraw.
//
// A lap: the seat that drives the lane (ArrayClas row L, column 0), its
// pilot in the heat plan and the pilot's row in ArrayGeneral; the lap folded
// into the race's tally (HeatTally), and the seat's block, its ranking row
// and the pilot's standings shown as the tally now counts them (laps on the
// lane with the hand corrections, totals, last and best lap, the time of
// the pass); the Historial row when the seat holds a pilot;
// ClasificacionCambiada; then the observers. The interface screens'
// TiempoInterface, the trace lines and the per-team summary are the
// observers' part of the lap (they receive the RaceLap).
#include "ErrorInfo.h"
#include "HistorialWriter.h"
#include "ObserverList.h"
#include "RunObject.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

class ActiveRun;
class Arvendo;
class HeatFlow;
class HeatTally;
class RaceSession;
class Table2D;
class RaceTables;

// What one race lap did, as the observers receive it.
struct RaceLap {
    link::LapEvent event;
    int seat = -1;            // k: the seat on the lane
    int laneColumn = 0;       // c: the column of the seat's current lane
    int planRow = -1;         // the seat's heat-plan row
    QString pilotCode;        // column 2 of that row; empty for an empty seat (whose lap counts nowhere)
    int generalRow = -1;      // r: the pilot's row of ArrayGeneral, -1 when none
    int64_t laneLaps = 0;     // laps on the lane, the hand corrections counted
    int64_t totalLaps = 0;    // laps carried + lane laps
    QString lastLap;          // the lane's last lap after this lap (may be an earlier one)
    bool newBest = false;     // the lap is the lane's new best
    QString bestBefore;       // the lane's best before this lap (for the trace)
    uint32_t tick = 0;        // tick count of the pass
    bool historialRow = false;  // the seat holds a pilot: a row was due
    Status written;           // the row's write (ok when none was due)
};

// What a race lap hands the 40-panel screen: the pass time and the seat's
// best lap as lap-time numbers (5183 for 05.183, the panel puts the points
// back by the count of digits; 0 without a time), the pilot's laps and the
// laps of the running lane segment.
struct Inter32Pass {
    int32_t tiempo = 0;
    int32_t vuelta = 0;
    int32_t record = 0;
    int32_t vueltasActual = 0;
};
// `entre` and `general` are the session's ArrayEntre and ArrayGeneral after
// the lap; `lanes` the race's real lanes.
Inter32Pass inter32Pass(const RaceLap& lap, const Table2D& entre, const Table2D& general, int lanes);

class RaceHeatObserver {
public:
    virtual ~RaceHeatObserver() = default;
    virtual void raceLap(const RaceLap& lap) = 0;
    virtual void racePhase(const link::PhaseEvent& e) {}
};

// The diagnostics trace of the race laps: while the diagnostics window is
// open (ModoDepuracion), each lap appends its line, and a new best lap of the
// lane a second one, to the window's text through `append`.
class RaceTrace : public RaceHeatObserver {
public:
    RaceTrace(const Arvendo& app, std::function<void(const QString&)> append);
    void raceLap(const RaceLap& lap) override;
    // The lines of one lap, as appended.
    static QString lines(const RaceLap& lap);

private:
    const Arvendo& app_;
    std::function<void(const QString&)> append_;
};

class RaceHeatRun : public link::RunObject {
public:
    // `tables` is the race screen's view of the session's ArrayEntre and
    // ArrayClas with its lane grid, which shows the run's `tally`; `writer`
    // writes the lap rows.
    RaceHeatRun(Arvendo& app, RaceSession& session, RaceTables& tables, HeatTally& tally, HistorialWriter& writer);

    // The driver of a team (its code, the seat's code in the plan) as the
    // run holds it, for the Historial rows of a team endurance race; 0 when
    // none is known. Unset in such a race, the rows are written without a
    // driver and the lap reports the failure.
    std::function<int64_t(int64_t team)> driverOfTeam;
    // Message 93 of the workspace ("Total vueltas:" / "Total laps:"), the
    // word of the seat's total-laps text.
    QString totalVueltas = QStringLiteral("Total vueltas:");

    // The heat's flow the phases and laps move first (the start, the end,
    // the abort, a lap with no start seen), before any observer hears of
    // them; it keeps the run's state in the race file.
    void setFlow(HeatFlow* flow) { flow_ = flow; }

    void addObserver(RaceHeatObserver* o);
    void removeObserver(RaceHeatObserver* o);

    // link::RunObject. The phase is told to the observers; the end and the
    // abort of a heat write the rows that earlier failures held back.
    Status onPhase(const link::PhaseEvent& e) override;
    Status onLap(const link::LapEvent& e) override;

    // The last lap handled (for tests and the diagnostics).
    const RaceLap& lastLap() const { return last_; }

private:
    // The steps of a lap, in their order.
    struct LapCells;
    Status apply(const link::LapEvent& e, RaceLap& lap);
    Status findSeat(const link::LapEvent& e, RaceLap& lap, LapCells& cells);
    // False for a seat without an entrant.
    bool findPilot(const ActiveRun& run, RaceLap& lap, LapCells& cells);
    // The lap folded into the tally, and what shows it.
    void countLap(const ActiveRun& run, const link::LapEvent& e, RaceLap& lap, LapCells& cells);
    Status writeRow(const ActiveRun& run, const link::LapEvent& e, RaceLap& lap, const LapCells& cells);
    void tell(const RaceLap& lap);

    Arvendo& app_;
    RaceSession& session_;
    RaceTables& tables_;
    HeatTally& tally_;
    HistorialWriter& writer_;
    HeatFlow* flow_ = nullptr;
    link::ObserverList<RaceHeatObserver> observers_;
    RaceLap last_;
};

}  // namespace vk
