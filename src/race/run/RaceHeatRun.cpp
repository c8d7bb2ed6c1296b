#include "RaceHeatRun.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "HeatFlow.h"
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

namespace {
// The run whose laps a start now would make void: an aborted run, or one
// the program was stopped in.
int runVoidAtStart(const ActiveRun* run)
{
    if (!run) return 0;
    return run->stage().voidRun() != 0 ? run->stage().voidRun() : run->stage().interruptedRun();
}
}  // namespace

void RaceHeatRun::forgetVoidRun(int manga, int voidRun)
{
    if (voidRun > 0 && session_.Carrera) writer_.forgetRun(session_.Carrera->DatabaseName(), manga, voidRun);
}

Status RaceHeatRun::onPhase(const link::PhaseEvent& e)
{
    // The rows held back are written first, so the observers see what is
    // still held.
    Status st;
    if (e.phase == link::Phase::FaseFinCarrera || e.phase == link::Phase::FaseAbortada) st = writer_.flush();
    const ActiveRun* before = session_.activeRun();
    const int voidRun = e.phase == link::Phase::Fase1 ? runVoidAtStart(before) : 0;
    const int manga = before ? before->MangaEnCurso() : 0;
    // The heat's flow moves the run first (and erases a void run's rows at
    // a start); the windows draw what it left.
    if (flow_) flow_->counterPhase(static_cast<uint8_t>(e.phase));
    observers_.forEach([&](RaceHeatObserver* o) { o->racePhase(e); });
    // A start that runs an aborted segment again erased the aborted run's
    // rows: its laps still held go with them.
    forgetVoidRun(manga, voidRun);
    return st;
}

Status RaceHeatRun::onLap(const link::LapEvent& e)
{
    // A lap with no start seen starts the segment (or goes on with the run
    // the heat was left in) before it is counted.
    if (flow_) {
        const ActiveRun* before = session_.activeRun();
        const int voidRun = runVoidAtStart(before);
        const int runBefore = before ? before->stage().run() : 0;
        const int manga = before ? before->MangaEnCurso() : 0;
        flow_->lapComing();
        const ActiveRun* now = session_.activeRun();
        if (now && now->stage().run() != runBefore && now->stage().voidRun() == 0) forgetVoidRun(manga, voidRun);
    }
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

// The cells one lap works on: the lane, the seat that drives it and the
// seat's rows, the column of the seat's current lane, the pilot's code and
// his row of the general classification.
struct RaceHeatRun::LapCells {
    int L = 0;          // the lane, from 0
    int lapsRow = 0;
    int bestRow = 0;
    int lastRow = 0;
    int c = 0;          // the column of the seat's current lane
    bool numeric = false;
    qlonglong code = 0;
    int r = -1;         // the pilot's row of ArrayGeneral
};

Status RaceHeatRun::apply(const link::LapEvent& e, RaceLap& lap)
{
    const ActiveRun* run = session_.activeRun();
    if (!run) return Status::fail(err::InvalidProcedure, QStringLiteral("No run takes the lap on lane %1").arg(e.laneNumber()));
    LapCells cells;
    if (Status st = findSeat(e, lap, cells); !st.ok()) return st;
    // A seat without an entrant is no competitor: a car on its lane counts
    // nowhere (not in the seat's block nor in the heat's ranking, as no row
    // of the file keeps it).
    if (!findPilot(*run, lap, cells)) return {};
    countLaps(e, lap, cells);
    const bool wroteLast = takeLastLap(e, lap, cells);
    takeBestLap(e, lap, cells, wroteLast);
    takeRaceBest(e, cells);
    // 14. The time of the pass.
    lap.tick = app_.clock().tickCount();
    tables_.ArrayClas().set(cells.L, clas::TimeKey, qlonglong(lap.tick));
    if (cells.r >= 0) session_.ArrayGeneral.set(cells.r, gen::LastPass, qlonglong(lap.tick));
    return writeRow(*run, e, lap, cells);
}

Status RaceHeatRun::findSeat(const link::LapEvent& e, RaceLap& lap, LapCells& cells)
{
    // 1. The seat on the lane and the column of its current lane.
    const Table2D& entre = tables_.ArrayEntre();
    const Table2D& clas = tables_.ArrayClas();
    const int L = e.lane;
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
    cells.L = L;
    cells.c = c;
    cells.lapsRow = r0 + entre::race::LapsRow;
    cells.bestRow = r0 + entre::race::BestRow;
    cells.lastRow = r0 + entre::race::LastRow;
    return {};
}

bool RaceHeatRun::findPilot(const ActiveRun& run, RaceLap& lap, LapCells& cells)
{
    // 2. The pilot in the heat plan and his row of the general
    // classification. Heats of later passes reuse the plan.
    const Table2D& plan = session_.ArrayMangas;
    Table2D& general = session_.ArrayGeneral;
    const bool quick = run.quick();
    const int perHeat = seatsPerHeat(run.NumCarriles(), run.definition().additionalSeats, quick);
    lap.planRow = heatPlanRow(run.MangaEnCurso(), lap.seat, perHeat, plan.rowCount(), quick);
    lap.pilotCode = lap.planRow >= 0 ? plan.text(lap.planRow, mangas::seat::Codi).trimmed() : QString();
    if (lap.pilotCode.isEmpty()) return false;
    cells.code = lap.pilotCode.toLongLong(&cells.numeric);
    if (cells.numeric) lap.generalRow = general.find(0, gen::Code, qlonglong(cells.code), Table2D::Compare::Long);
    cells.r = lap.generalRow;
    if (cells.r >= 0) general.set(cells.r, gen::Passed, QStringLiteral("x"));
    return true;
}

void RaceHeatRun::countLaps(const link::LapEvent& e, RaceLap& lap, const LapCells& cells)
{
    Table2D& entre = tables_.ArrayEntre();
    Table2D& clas = tables_.ArrayClas();
    Table2D& general = session_.ArrayGeneral;
    const int r = cells.r;

    // 3. Hand corrections: an empty text holds no value.
    clearEmptyText(entre, cells.lastRow, entre::race::Removed);
    clearEmptyText(entre, cells.bestRow, entre::race::Added);

    // 4. Laps on the lane.
    const int device = e.lapNumber();
    const bool corrected = !entre.isEmptyCell(cells.bestRow, entre::race::Added) ||
                           !entre.isEmptyCell(cells.lastRow, entre::race::Removed);
    lap.laneLaps = corrected ? device + entre.number(cells.bestRow, entre::race::Added) +
                                   entre.number(cells.lastRow, entre::race::Removed)
                             : device;
    tables_.setEntre(cells.lapsRow, cells.c, qlonglong(lap.laneLaps));

    // 5, 6, 7. The seat's totals and the pilot's row.
    lap.totalLaps = entre.number(cells.lapsRow, entre::race::Carried) + lap.laneLaps;
    tables_.setEntre(cells.bestRow, entre::race::TotalText, RaceTables::totalLapsText(totalVueltas, lap.totalLaps));
    clas.set(cells.L, clas::Laps, qlonglong(lap.totalLaps));
    clas.set(cells.L, clas::SegmentLaps, qlonglong(lap.laneLaps));
    if (r >= 0) {
        general.set(r, gen::Laps, qlonglong(general.number(r, gen::LapsBase) + lap.laneLaps));
        general.set(r, gen::RaceLaps, qlonglong(general.number(r, gen::RaceLapsBase) + lap.laneLaps));
        general.set(r, gen::SegmentLaps, qlonglong(lap.laneLaps));
        general.set(r, gen::Lane, cells.L + 1);
    }
}

bool RaceHeatRun::takeLastLap(const link::LapEvent& e, RaceLap& lap, const LapCells& cells)
{
    // 9, 10. The last lap: from the lane's second lap on, when the frame
    // carries a time.
    const Table2D& entre = tables_.ArrayEntre();
    const bool wroteLast = lap.laneLaps > 1 && e.hasTime();
    if (wroteLast) tables_.setEntre(cells.lastRow, cells.c, e.timeText());
    lap.lastLap = entre.text(cells.lastRow, cells.c);
    if (cells.r >= 0) session_.ArrayGeneral.set(cells.r, gen::LastLap, entre.value(cells.lastRow, cells.c));
    return wroteLast;
}

void RaceHeatRun::takeBestLap(const link::LapEvent& e, RaceLap& lap, const LapCells& cells, bool wroteLast)
{
    // 12. The lane's best lap: the lane's first timed lap, or a lower time
    // than the best. A faster best restored from the file stays the best,
    // whatever the device's lap number.
    const Table2D& entre = tables_.ArrayEntre();
    const int c = cells.c;
    lap.bestBefore = entre.text(cells.bestRow, c);
    // The lap's time as a number: this lap's frame when it wrote the cell,
    // the cell read once otherwise.
    const int64_t lastTime = entre.isEmptyCell(cells.lastRow, c) ? 0
                             : wroteLast                         ? e.timeValue()
                                                                 : laptime::cellValue(entre.value(cells.lastRow, c));
    const int64_t bestTime = entre.isEmptyCell(cells.bestRow, c) ? 0 : laptime::cellValue(entre.value(cells.bestRow, c));
    lap.newBest = lastTime > 0 && (bestTime <= 0 || lastTime < bestTime);
    if (!lap.newBest) return;
    tables_.setEntre(cells.bestRow, c, entre.value(cells.lastRow, c));
    // The seat's best of the heat: "(03) 05.123", the lane in two digits.
    const int seatBestRow = RaceTables::gridRow(cells.lastRow);
    const QString best = entre.text(cells.bestRow, c);
    const QString shown = tables_.GEntre.text(seatBestRow, entre::race::SeatBest);
    if (shown.isEmpty() || laptime::cellValue(shown.mid(5)) > lastTime)
        tables_.GEntre.setText(seatBestRow, entre::race::SeatBest,
                               QStringLiteral("(%1) ").arg(cells.L + 1, 2, 10, QLatin1Char('0')) + best);
}

int64_t RaceHeatRun::storedTime(const link::LapEvent& e, const LapCells& cells) const
{
    // The time of this lap's frame; a frame without a readable time (blank
    // fields) stores no time, never 0 nor an earlier lap's time.
    return tables_.ArrayEntre().isEmptyCell(cells.lastRow, cells.c) || !e.hasTime() ? int64_t(laptime::NoTime)
                                                                                   : e.timeValue();
}

void RaceHeatRun::takeRaceBest(const link::LapEvent& e, const LapCells& cells)
{
    // The pilot's fast lap of the race: a lap below his fastest so far, on
    // whatever lane and heat it came.
    // The time is the one the lap's row stores (16).
    Table2D& general = session_.ArrayGeneral;
    const int r = cells.r;
    const int64_t stored = storedTime(e, cells);
    if (r < 0 || stored <= 0 || stored == laptime::NoTime) return;
    const int64_t raceBest = general.number(r, gen::RaceBest);
    if (raceBest <= 0 || stored < raceBest)
        if (auto text = laptime::formatAsCounted(qlonglong(stored))) {
            general.set(r, gen::RaceBest, qlonglong(stored));
            general.set(r, gen::BestLap, *text);
        }
}

Status RaceHeatRun::writeRow(const ActiveRun& run, const link::LapEvent& e, RaceLap& lap, const LapCells& cells)
{
    // 16. The lap row, when the seat holds a pilot.
    const Table2D& entre = tables_.ArrayEntre();
    if (entre.text(cells.lapsRow, entre::race::Name).isEmpty()) return {};
    lap.historialRow = true;
    HistorialRow row16;
    row16.CodiPilot = cells.numeric ? cells.code : 0;
    row16.Vuelta = e.lapNumber();
    row16.Carril = int(entre.number(cells.lastRow, entre::race::CurrentLane));
    row16.Tiempo = storedTime(e, cells);
    row16.tiempototal = lap.tick;
    row16.Manga = run.MangaEnCurso();
    row16.CambioCarril = run.CambioCarrilEnCurso();
    row16.Run = run.stage().run();
    Status driver;
    if (run.definition().raceKind.teamRace() && !run.quick()) {
        if (driverOfTeam)
            row16.Pilot = driverOfTeam(row16.CodiPilot);
        else
            driver = Status::fail(err::InvalidProcedure, QStringLiteral("The drivers of the teams are not connected"));
    }
    lap.written = writer_.write(row16);
    return lap.written.ok() ? driver : lap.written;
}

}  // namespace vk
