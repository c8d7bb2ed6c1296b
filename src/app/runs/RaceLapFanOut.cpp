#include "RaceLapFanOut.h"

#include "Arvendo.h"
#include "HeatSeats.h"
#include "LaneDisplays.h"
#include "LiveClassification.h"
#include "RaceHeat.h"
#include "RaceLapSteps.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "SharedTables.h"
#include "TallyViews.h"
#include "frmCarreraGen.h"
#include "frmCarreraVPT.h"
#include "frmInter32.h"
#include "frmInterface.h"

#include <algorithm>
#include <cstdint>

namespace vk {

RaceLapFanOut::RaceLapFanOut(Arvendo& app, RaceSession& session, TeamSummary& summary, LapScreens& screens,
                             HeldLapsDisplay& held, std::function<void(const ErrorInfo&)> summaryFault)
    : app_(app), session_(session), summary_(summary), screens_(screens), held_(held), summaryFault_(std::move(summaryFault))
{
}

RaceLapFanOut::~RaceLapFanOut() { detach(); }

void RaceLapFanOut::attach(RaceHeatRun& run, RaceTables& tables, HeatTally& tally, LiveClassification& classification)
{
    detach();
    // The watch reads the run's counts through the session, never through
    // the tally it was given: it may outlive the run.
    tallyWatch_ = std::make_shared<const std::function<void()>>([this] { showPanelCounts(); });
    tally.watch(tallyWatch_);
    standingsWatch_ = QObject::connect(&classification, &LiveClassification::standingsChanged,
                                       [this] { showPanelCounts(); });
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
    tallyWatch_.reset();
    QObject::disconnect(standingsWatch_);
}

void RaceLapFanOut::showPanelCounts()
{
    iface::frmInter32* inter32 = screens_.loadedInter32();
    const ActiveRun* run = session_.activeRun();
    if (!inter32 || !run || !run->definition().raceHeat()) return;
    const std::shared_ptr<RaceHeat> heat = run->piece<RaceHeat>();
    if (!heat) return;
    const Table2D& plan = session_.ArrayMangas;
    const bool quick = run->quick();
    const int stride = seatsPerHeat(run->NumCarriles(), run->definition().additionalSeats, quick);
    const int seats = std::clamp(run->heatSeats(), 0, iface::kPanelCount);
    for (int k = 0; k < seats; ++k) {
        const int row = heatPlanRow(run->MangaEnCurso(), k, stride, plan.rowCount(), quick);
        bool numeric = false;
        const int64_t code = row >= 0 ? plan.text(row, mangas::seat::Codi).trimmed().toLongLong(&numeric) : 0;
        iface::InterfacePanel* p = inter32->ZelqiInterface1(k);
        if (!numeric || code == 0 || !p) continue;
        const CompetitorFigures f = runningFigures(heat->tally, *run, plan.rowCount(), code);
        p->setVueltas(int32_t(std::clamp<int64_t>(f.raceLaps, 0, INT32_MAX)));
        p->setVueltasPasada(int32_t(std::clamp<int64_t>(f.segmentLaps, INT32_MIN, INT32_MAX)));
    }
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
