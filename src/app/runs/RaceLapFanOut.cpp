#include "RaceLapFanOut.h"

#include "Arvendo.h"
#include "LaneDisplays.h"
#include "RaceLapSteps.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "frmCarreraGen.h"
#include "frmCarreraVPT.h"
#include "frmInter32.h"
#include "frmInterface.h"

namespace vk {

RaceLapFanOut::RaceLapFanOut(Arvendo& app, RaceSession& session, TeamSummary& summary, LapScreens& screens,
                             HeldLapsDisplay& held, std::function<void(const ErrorInfo&)> summaryFault)
    : app_(app), session_(session), summary_(summary), screens_(screens), held_(held), summaryFault_(std::move(summaryFault))
{
}

RaceLapFanOut::~RaceLapFanOut() = default;

void RaceLapFanOut::attach(RaceHeatRun& run, RaceTables& tables)
{
    detach();
    lapSummary_ = std::make_unique<RaceLapSummary>(app_, session_, tables, summary_, summaryFault_);
    run.addObserver(lapSummary_.get());
    run.addObserver(this);
    // The diagnostics window's trace of the laps, while it is open.
    trace_ = std::make_unique<RaceTrace>(app_, [this](const QString& line) { screens_.appendTrace(line); });
    run.addObserver(trace_.get());
}

void RaceLapFanOut::detach()
{
    lapSummary_.reset();
    trace_.reset();
}

void RaceLapFanOut::raceLap(const RaceLap& lap)
{
    // A lap on a seat without an entrant shows on no screen.
    if (lap.pilotCode.isEmpty()) return;
    const Table2D& entre = session_.ArrayEntre;
    const int r0 = RaceTables::seatRow(lap.seat);
    const int c = lap.laneColumn;
    // 13. The 8-lane screen of the frame's port, for the four-port units.
    const ActiveRun* run = session_.activeRun();
    const int lanes = run ? run->NumCarriles() : 0;
    if (lap.event.fourPort() && lanes <= 8) {
        if (iface::frmInterface* s = screens_.interfaceScreen(lap.event.port)) {
            // A pilot's first pass on the lane has no time yet.
            const int lastRow = r0 + entre::race::LastRow;
            const QString tiempo = entre.isEmptyCell(lastRow, c) ? iface::kNoPassTime : entre.text(lastRow, c);
            s->TiempoInterface(tiempo, entre.text(r0 + entre::race::LapsRow, c), entre.text(r0 + entre::race::BestRow, c),
                               lap.event.lane);
        }
    }
    // 15. The 40-panel screen, whenever it is loaded.
    iface::frmInter32* inter32 = screens_.loadedInter32();
    if (inter32) {
        const Inter32Pass p = inter32Pass(lap, entre, session_.ArrayGeneral, lanes);
        inter32->showPass({p.tiempo, p.vuelta, p.record, p.vueltasActual}, lap.seat);
    }
    if (frmCarreraVPT* raceScreen = screens_.raceScreen()) raceScreen->showSeat(lap.seat);
    held_.showHeldLaps();
}

void RaceLapFanOut::racePhase(const link::PhaseEvent& e)
{
    const uint8_t fase = static_cast<uint8_t>(e.phase);
    // (B) The standings back to the current lane change, before the screen
    // enters heat-running mode.
    if (e.phase == link::Phase::Fase1) {
        frmCarreraGen* s = screens_.loadStandings();
        if (s->toggleTag() == QLatin1String("Actual")) s->Command2_Click();
    }
    // The lamps of the 8-lane screen of the tick's port, which a race shows
    // only up to 8 lanes (it is never made for a larger race).
    const ActiveRun* run = session_.activeRun();
    if (e.lamps() && run && run->NumCarriles() <= 8)
        if (iface::frmInterface* s = screens_.interfaceScreen(e.port)) {
            s->phaseLamps(fase);
        }
    if (frmCarreraVPT* raceScreen = screens_.raceScreen()) raceScreen->phase(fase);
    // (D) The end of the heat darkens the pilots' names of the 40 panels.
    if (e.phase == link::Phase::FaseFinCarrera)
        if (iface::frmInter32* inter32 = screens_.loadedInter32()) inter32->CanviColorPilot();
    held_.showHeldLaps();
}

}  // namespace vk
