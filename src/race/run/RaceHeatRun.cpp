#include "RaceHeatRun.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "HeatRunStore.h"
#include "LapTime.h"
#include "LapValues.h"
#include "RaceSession.h"
#include "RaceTables.h"

#include <algorithm>

namespace vk {

namespace {

constexpr int kSubscriptOutOfRange = 9;

// A hand-correction cell that holds an empty text holds no value.
void clearEmptyText(Table2D& t, int r, int c)
{
    const QVariant v = t.value(r, c);
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) t.setEmpty(r, c);
}

}  // namespace

Inter32Pass inter32Pass(const RaceLap& lap, const Table2D& entre, const Table2D& general, int lanes)
{
    const int r0 = RaceTables::seatRow(lap.seat);
    const int c = lap.laneColumn;
    Inter32Pass p;
    p.tiempo = int32_t(laptime::cellValue(entre.value(r0 + entre::race::LastRow, c)));
    // The seat's best: the fastest of its lanes' bests.
    int64_t best = 0;
    for (int n = 1; n <= lanes; ++n) {
        const int64_t t = laptime::cellValue(entre.value(r0 + entre::race::BestRow, RaceTables::laneColumn(n)));
        if (t > 0 && (best == 0 || t < best)) best = t;
    }
    p.record = int32_t(best);
    const int r = lap.generalRow;
    p.vuelta = int32_t(r >= 0 ? general.number(r, gen::RaceLaps) : entre.number(r0 + entre::race::LapsRow, c));
    p.vueltasActual = int32_t(r >= 0 ? general.number(r, gen::SegmentLaps) : entre.number(r0 + entre::race::LapsRow, c));
    return p;
}

RaceTrace::RaceTrace(const Arvendo& app, std::function<void(const QString&)> append)
    : app_(app), append_(std::move(append))
{
}

QString RaceTrace::lines(const RaceLap& lap)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString lane = QString::number(lap.event.laneNumber());
    QString s = crlf + crlf + QStringLiteral("Nº Carril ") + lane + QStringLiteral(" Nº Volta ") +
                QString::number(lap.laneLaps) + QStringLiteral(" Temps V. Actual ") + lap.lastLap +
                QStringLiteral(" -  Temps V. Rapida ") + lap.bestBefore;
    if (lap.newBest) s += crlf + QStringLiteral("Nº Carril ") + lane + QStringLiteral(" Ha pasado por el bucle de vuelta rapida");
    return s;
}

void RaceTrace::raceLap(const RaceLap& lap)
{
    if (app_.run.ModoDepuracion && append_) append_(lines(lap));
}

RaceHeatRun::RaceHeatRun(Arvendo& app, RaceSession& session, RaceTables& tables, HistorialWriter& writer)
    : app_(app), session_(session), tables_(tables), writer_(writer)
{
}

void RaceHeatRun::addObserver(RaceHeatObserver* o) { observers_.add(o); }

void RaceHeatRun::removeObserver(RaceHeatObserver* o) { observers_.remove(o); }

Status RaceHeatRun::onPhase(const link::PhaseEvent& e)
{
    // The rows held back are written first, so the observers see what is
    // still held.
    Status st;
    if (e.phase == link::Phase::FaseFinCarrera || e.phase == link::Phase::FaseAbortada) st = writer_.flush();
    // A start that runs an aborted segment again erases the aborted run's
    // rows (the race screen does, as it takes the start): its laps still
    // held go with them, void as they are.
    const ActiveRun* before = session_.activeRun();
    const int voidRun = e.phase == link::Phase::Fase1 && before ? before->stage().voidRun() : 0;
    const int manga = before ? before->MangaEnCurso() : 0;
    observers_.forEach([&](RaceHeatObserver* o) { o->racePhase(e); });
    if (voidRun > 0 && session_.Carrera) writer_.forgetRun(session_.Carrera->DatabaseName(), manga, voidRun);
    // What the phase settled (a new run, the end, the abort and its void
    // run) is in the race file before any lap that follows it.
    if (e.phase == link::Phase::Fase1 || e.phase == link::Phase::FaseFinCarrera || e.phase == link::Phase::FaseAbortada)
        if (Status saved = storeHeatRun(session_); !saved.ok() && st.ok()) st = saved;
    return st;
}

Status RaceHeatRun::onLap(const link::LapEvent& e)
{
    RaceLap lap;
    lap.event = e;
    const Status st = apply(e, lap);
    // Raised for every lap, also for a seat without a pilot and after a
    // failed step.
    app_.run.ClasificacionCambiada = true;
    last_ = lap;
    if (lap.seat >= 0) tell(lap);
    return st;
}

void RaceHeatRun::tell(const RaceLap& lap)
{
    observers_.forEach([&](RaceHeatObserver* o) { o->raceLap(lap); });
}

Status RaceHeatRun::apply(const link::LapEvent& e, RaceLap& lap)
{
    Table2D& entre = tables_.ArrayEntre();
    Table2D& clas = tables_.ArrayClas();
    Table2D& plan = session_.ArrayMangas;
    Table2D& general = session_.ArrayGeneral;
    const ActiveRun* run = session_.activeRun();
    if (!run) return Status::fail(err::InvalidProcedure, QStringLiteral("No run takes the lap on lane %1").arg(e.laneNumber()));
    const int L = e.lane;

    // 1. The seat on the lane and the column of its current lane.
    const int k = L < clas.rowCount() ? int(clas.number(L, clas::Seat)) : -1;
    if (k < 0 || RaceTables::seatRow(k) + entre::race::LastRow >= entre.rowCount())
        return Status::fail(kSubscriptOutOfRange,
                            QStringLiteral("No seat of the heat drives lane %1").arg(e.laneNumber()));
    lap.seat = k;
    const int r0 = RaceTables::seatRow(k);
    const int c = tables_.currentLaneColumn(k);
    if (c < entre::race::FirstLane || c >= entre.columnCount())
        return Status::fail(kSubscriptOutOfRange, QStringLiteral("The seat on lane %1 has no lane of the heat")
                                                      .arg(e.laneNumber()));
    lap.laneColumn = c;

    // 2. The pilot in the heat plan and his row of the general
    // classification. Heats of later passes reuse the plan.
    const bool quick = run->quick();
    const RunDefinition& fixed = run->definition();
    const int perHeat = seatsPerHeat(run->NumCarriles(), fixed.additionalSeats, quick);
    lap.planRow = heatPlanRow(run->MangaEnCurso(), k, perHeat, plan.rowCount(), quick);
    lap.pilotCode = lap.planRow >= 0 ? plan.text(lap.planRow, mangas::seat::Codi).trimmed() : QString();
    // A seat without an entrant is no competitor: a car on its lane counts
    // nowhere (not in the seat's block nor in the heat's ranking, as no row
    // of the file keeps it).
    if (lap.pilotCode.isEmpty()) return {};
    bool numeric = false;
    const qlonglong code = lap.pilotCode.toLongLong(&numeric);
    if (numeric) lap.generalRow = general.find(0, gen::Code, qlonglong(code), Table2D::Compare::Long);
    const int r = lap.generalRow;
    if (r >= 0) general.set(r, gen::Passed, QStringLiteral("x"));

    // The seat's rows.
    const int lapsRow = r0 + entre::race::LapsRow;
    const int bestRow = r0 + entre::race::BestRow;
    const int lastRow = r0 + entre::race::LastRow;

    // 3. Hand corrections: an empty text holds no value.
    clearEmptyText(entre, lastRow, entre::race::Removed);
    clearEmptyText(entre, bestRow, entre::race::Added);

    // 4. Laps on the lane.
    const int device = e.lapNumber();
    const bool corrected = !entre.isEmptyCell(bestRow, entre::race::Added) ||
                           !entre.isEmptyCell(lastRow, entre::race::Removed);
    lap.laneLaps = corrected ? device + entre.number(bestRow, entre::race::Added) +
                                   entre.number(lastRow, entre::race::Removed)
                             : device;
    tables_.setEntre(lapsRow, c, qlonglong(lap.laneLaps));

    // 5, 6, 7. The seat's totals and the pilot's row.
    lap.totalLaps = entre.number(lapsRow, entre::race::Carried) + lap.laneLaps;
    tables_.setEntre(bestRow, entre::race::TotalText, RaceTables::totalLapsText(totalVueltas, lap.totalLaps));
    clas.set(L, clas::Laps, qlonglong(lap.totalLaps));
    clas.set(L, clas::SegmentLaps, qlonglong(lap.laneLaps));
    if (r >= 0) {
        general.set(r, gen::Laps, qlonglong(general.number(r, gen::LapsBase) + lap.laneLaps));
        general.set(r, gen::RaceLaps, qlonglong(general.number(r, gen::RaceLapsBase) + lap.laneLaps));
        general.set(r, gen::SegmentLaps, qlonglong(lap.laneLaps));
        general.set(r, gen::Lane, L + 1);
    }

    // 9, 10. The last lap: from the lane's second lap on, when the frame
    // carries a time.
    const bool wroteLast = lap.laneLaps > 1 && e.hasTime();
    if (wroteLast) tables_.setEntre(lastRow, c, e.timeText());
    lap.lastLap = entre.text(lastRow, c);
    if (r >= 0) general.set(r, gen::LastLap, entre.value(lastRow, c));

    // 12. The lane's best lap: the lane's first timed lap, or a lower time
    // than the best. A faster best restored from the file stays the best,
    // whatever the device's lap number.
    lap.bestBefore = entre.text(bestRow, c);
    // The lap's time as a number: this lap's frame when it wrote the cell,
    // the cell read once otherwise.
    const int64_t lastTime = entre.isEmptyCell(lastRow, c) ? 0
                             : wroteLast                   ? e.timeValue()
                                                           : laptime::cellValue(entre.value(lastRow, c));
    const int64_t bestTime = entre.isEmptyCell(bestRow, c) ? 0 : laptime::cellValue(entre.value(bestRow, c));
    lap.newBest = lastTime > 0 && (bestTime <= 0 || lastTime < bestTime);
    if (lap.newBest) {
        tables_.setEntre(bestRow, c, entre.value(lastRow, c));
        // The seat's best of the heat: "(03) 05.123", the lane in two digits.
        const int seatBestRow = RaceTables::gridRow(lastRow);
        const QString best = entre.text(bestRow, c);
        const QString shown = tables_.GEntre.text(seatBestRow, entre::race::SeatBest);
        if (shown.isEmpty() || laptime::cellValue(shown.mid(5)) > lastTime)
            tables_.GEntre.setText(seatBestRow, entre::race::SeatBest,
                                   QStringLiteral("(%1) ").arg(L + 1, 2, 10, QLatin1Char('0')) + best);
    }
    // The pilot's fast lap of the race: a lap below his fastest so far, on
    // whatever lane and heat it came.
    // The time is the one the lap's row stores (16).
    const int64_t stored = entre.isEmptyCell(lastRow, c) || !e.hasTime() ? int64_t(laptime::NoTime) : e.timeValue();
    if (r >= 0 && stored > 0 && stored != laptime::NoTime) {
        const int64_t raceBest = general.number(r, gen::RaceBest);
        if (raceBest <= 0 || stored < raceBest)
            if (auto text = laptime::formatAsCounted(qlonglong(stored))) {
                general.set(r, gen::RaceBest, qlonglong(stored));
                general.set(r, gen::BestLap, *text);
            }
    }

    // 14. The time of the pass.
    lap.tick = app_.clock().tickCount();
    clas.set(L, clas::TimeKey, qlonglong(lap.tick));
    if (r >= 0) general.set(r, gen::LastPass, qlonglong(lap.tick));

    // 16. The lap row, when the seat holds a pilot.
    if (entre.text(lapsRow, entre::race::Name).isEmpty()) return {};
    lap.historialRow = true;
    HistorialRow row16;
    row16.CodiPilot = numeric ? code : 0;
    row16.Vuelta = device;
    row16.Carril = int(entre.number(lastRow, entre::race::CurrentLane));
    // The time of this lap's frame; a frame without a readable time (blank
    // fields) stores no time, never 0 nor an earlier lap's time.
    row16.Tiempo = entre.isEmptyCell(lastRow, c) || !e.hasTime() ? laptime::NoTime : e.timeValue();
    row16.tiempototal = lap.tick;
    row16.Manga = run->MangaEnCurso();
    row16.CambioCarril = run->CambioCarrilEnCurso();
    row16.Run = run->stage().run();
    Status driver;
    if (fixed.raceKind.teamRace() && !quick) {
        if (driverOfTeam)
            row16.Pilot = driverOfTeam(row16.CodiPilot);
        else
            driver = Status::fail(err::InvalidProcedure, QStringLiteral("The drivers of the teams are not connected"));
    }
    lap.written = writer_.write(row16);
    return lap.written.ok() ? driver : lap.written;
}

}  // namespace vk
