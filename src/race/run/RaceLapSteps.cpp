#include "RaceLapSteps.h"

#include "Arvendo.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TeamSummary.h"

namespace vk {

namespace {
// The number a lap time text reads once its points are removed; 0 for none.
int64_t timeValue(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qlonglong v = digits.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}
}  // namespace

RaceLapTexts::RaceLapTexts(RaceTables& tables, std::function<QString()> totalWord)
    : tables_(tables), totalWord_(std::move(totalWord))
{
}

void RaceLapTexts::raceLap(const RaceLap& lap)
{
    const int r0 = RaceTables::seatRow(lap.seat);
    const Table2D& entre = tables_.ArrayEntre();
    if (r0 + 2 >= entre.rowCount()) return;
    // 5 and 8. The seat's total laps.
    tables_.setEntre(r0 + 1, 1, RaceTables::totalLapsText(totalWord_ ? totalWord_() : QString(), lap.totalLaps));
    // 12.3. A new best of the lane may be the seat's best of the heat.
    if (!lap.newBest) return;
    const QString best = entre.text(r0 + 1, lap.laneColumn);
    const int gridRow = RaceTables::gridRow(r0 + 2);
    if (gridRow >= tables_.GEntre.rows()) return;
    const QString shown = tables_.GEntre.text(gridRow, 1);
    if (shown.isEmpty() || timeValue(shown.mid(5)) > timeValue(best))
        tables_.GEntre.setText(gridRow, 1,
                               QStringLiteral("(%1) ").arg(lap.event.laneNumber(), 2, 10, QLatin1Char('0')) + best);
}

RaceLapSummary::RaceLapSummary(Arvendo& app, RaceSession& session, RaceTables& tables, TeamSummary& summary,
                               std::function<void(const ErrorInfo&)> failed)
    : app_(app), session_(session), tables_(tables), summary_(summary), failed_(std::move(failed))
{
}

void RaceLapSummary::raceLap(const RaceLap& lap)
{
    if (!lap.historialRow || lap.generalRow < 0 || app_.run.CarreraRapida == 1) return;
    const Table2D& g = session_.ArrayGeneral;
    const int r = lap.generalRow;
    ResumArgs a;
    a.Codi = int32_t(g.number(r, 13));
    a.VoltesParcials = int32_t(g.number(r, 6));
    a.VoltesTotals = int32_t(g.number(r, 14));
    a.TempsVolta = timeValue(g.text(r, 7));
    a.CarrilActual = int32_t(tables_.ArrayEntre().number(RaceTables::seatRow(lap.seat) + 2, 2));
    a.TotalBonifi = g.number(r, 17);
    a.TotalPenalit = g.number(r, 18);
    const Status s = summary_.ResumAfegirDades(a);
    if (!s.ok() && failed_) failed_(s.error());
}

}  // namespace vk
