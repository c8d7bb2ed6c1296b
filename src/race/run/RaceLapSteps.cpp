/*
 * Turns each counted race lap into one per-team summary entry, built from the pilot's standings as
 * the heat run left them.
 */
#include "RaceLapSteps.h"

#include "Arvendo.h"
#include "LapTime.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TallyViews.h"
#include "TeamSummary.h"

namespace vk {

RaceLapSummary::RaceLapSummary(Arvendo& app, RaceSession& session, RaceTables& tables, TeamSummary& summary,
                               std::function<void(const ErrorInfo&)> failed)
    : app_(app), session_(session), tables_(tables), summary_(summary), failed_(std::move(failed))
{
}

void RaceLapSummary::raceLap(const RaceLap& lap)
{
    // historialRow says a row was due, not that its write succeeded, so a lap held back still
    // reaches the summary. runActive() is tested before activeRun() is dereferenced.
    if (!lap.historialRow || lap.generalRow < 0 || !session_.runActive() || session_.activeRun()->quick()) return;
    const Table2D& g = session_.ArrayGeneral;
    const int r = lap.generalRow;
    ResumArgs a;
    a.Codi = int32_t(g.number(r, gen::Code));
    a.VoltesParcials = summarySegmentLaps(g, r);
    a.VoltesTotals = int32_t(g.number(r, gen::RaceLaps));
    a.TempsVolta = laptime::cellValue(g.value(r, gen::LastLap));
    // The same cell gives the Historial row its Carril, so both name one lane.
    a.CarrilActual = int32_t(tables_.ArrayEntre().number(RaceTables::seatRow(lap.seat) + entre::race::LastRow,
                                                         entre::race::CurrentLane));
    a.TotalBonifi = g.number(r, gen::Added);
    a.TotalPenalit = g.number(r, gen::Removed);
    const Status s = summary_.ResumAfegirDades(a);
    if (!s.ok() && failed_) failed_(s.error());
}

}  // namespace vk
