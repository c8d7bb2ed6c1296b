#include "RaceHeatRun.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "HeatFlow.h"
#include "HeatTally.h"
#include "LapTime.h"
#include "LapValues.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TallyViews.h"

#include <algorithm>

namespace vk {

namespace {

constexpr int kSubscriptOutOfRange = 9;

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

RaceHeatRun::RaceHeatRun(Arvendo& app, RaceSession& session, RaceTables& tables, HeatTally& tally,
                         HistorialWriter& writer)
    : app_(app), session_(session), tables_(tables), tally_(tally), writer_(writer)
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
    // The heat's flow moves the run first (and erases a void run's rows at
    // a start, through the lap rows' writer, with its laps still held); the
    // windows draw what it left.
    if (flow_) flow_->counterPhase(static_cast<uint8_t>(e.phase));
    observers_.forEach([&](RaceHeatObserver* o) { o->racePhase(e); });
    return st;
}

Status RaceHeatRun::onLap(const link::LapEvent& e)
{
    // A lap with no start seen starts the segment (or goes on with the run
    // the heat was left in) before it is counted.
    if (flow_) flow_->lapComing();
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
    int64_t time = laptime::NoTime;  // the time the lap's row stores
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
    countLap(*run, e, lap, cells);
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

void RaceHeatRun::countLap(const ActiveRun& run, const link::LapEvent& e, RaceLap& lap, LapCells& cells)
{
    const Table2D& entre = tables_.ArrayEntre();
    const int64_t code = cells.numeric ? cells.code : 0;
    const int manga = run.MangaEnCurso();
    const int lane = entre::race::laneOfColumn(cells.c);
    const int device = e.lapNumber();
    // The laps on the lane with this one: the highest lap the counter has
    // numbered there, or this one's, with the lane's hand corrections.
    lap.laneLaps = std::max<int64_t>(tally_.laneHighest(code, manga, lane), device) +
                   tally_.handAdded(code, manga, std::nullopt, lane) - tally_.handRemoved(code, manga, std::nullopt, lane);
    // A timed lap: from the lane's second lap on in the run (the counter's
    // number with the lane's hand corrections of the segment), when the
    // frame carries a time. A lap the counter numbers 2 or more is never a
    // lane's first pass, whatever the hand corrections: its time is kept.
    const int segment = run.CambioCarrilEnCurso();
    const int64_t inSegment = device + tally_.handAdded(code, manga, segment, lane) - tally_.handRemoved(code, manga, segment, lane);
    const bool timed = e.hasTime() && (inSegment > 1 || device > 1);
    cells.time = timed ? e.timeValue() : int64_t(laptime::NoTime);
    lap.bestBefore = entre.text(cells.bestRow, cells.c);
    const int64_t bestBefore = tally_.laneBest(code, manga, lane);
    // 14. The time of the pass.
    lap.tick = app_.clock().tickCount();
    tally_.add(TallyRow{code, manga, run.CambioCarrilEnCurso(), lane, run.stage().run(), device, cells.time,
                        int64_t(lap.tick)});
    // The seat's block and its ranking row as the tally counts them now.
    showSeatCounts(tables_, tally_, lap.seat, code,
                   HeatShown{manga, run.NumCarriles(), run.CambioCarrilEnCurso(), totalVueltas});
    Table2D& clas = tables_.ArrayClas();
    lap.totalLaps = clas.number(cells.L, clas::Laps);
    clas.set(cells.L, clas::TimeKey, qlonglong(lap.tick));
    lap.lastLap = entre.text(cells.lastRow, cells.c);
    lap.newBest = timed && (bestBefore <= 0 || cells.time < bestBefore);
    // The pilot's standings.
    if (cells.r < 0) return;
    Table2D& general = session_.ArrayGeneral;
    showCompetitorFigures(general, cells.r,
                          runningFigures(tally_, run, session_.ArrayMangas.rowCount(), code));
    general.set(cells.r, gen::Lane, cells.L + 1);
    general.set(cells.r, gen::LastLap, entre.value(cells.lastRow, cells.c));
    general.set(cells.r, gen::LastPass, qlonglong(lap.tick));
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
    row16.Tiempo = cells.time;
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
