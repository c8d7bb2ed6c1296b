#include "LaneChange.h"

#include "Arvendo.h"
#include "HeatTicket.h"
#include "RaceScreenModel.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "RepeatLane.h"
#include "HeatRepeat.h"
#include "TallyViews.h"
#include "DataControl.h"
#include "Database.h"


namespace vk {

LaneRotationIndex::Step LaneRotationIndex::advance(int index, int limit)
{
    if (limit <= 0) return {index, false, false};
    if (index >= limit) return {0, false, false};        // parked before the first segment: back to it
    if (index < 0) return {0, true, false};              // after the last segment: round to the first lanes
    if (index + 1 >= limit) return {-1, false, true};    // the last segment is over
    return {index + 1, true, false};
}

LaneRotationIndex::Step LaneRotationIndex::retreat(int index, int limit)
{
    if (limit <= 0) return {index, false, false};
    if (index < 0) return {limit - 1, false, false};     // after the last segment: back onto it
    if (index >= limit) return {limit - 1, true, false}; // before the first: round to the last lanes
    if (index == 0) return {limit, false, true};         // nothing before the first segment
    return {index - 1, true, false};
}

int LaneRotationIndex::limitOf(const ActiveRun& run)
{
    return limitFor(run.definition().groupings, run.PosicionesGrupo(), run.heatSeats());
}

void applyPaint(LaneGrid& g, const PaintPlan& plan)
{
    for (const GridPaint& p : plan)
        for (int r = p.r0; r <= p.r1; ++r)
            for (int c = p.c0; c <= p.c1; ++c) {
                if (!g.contains(r, c)) continue;
                GridCell& cell = g.cell(r, c);
                if (p.back) cell.back = *p.back;
                if (p.fore) cell.fore = *p.fore;
                if (p.bold) cell.bold = *p.bold;
            }
}

PaintPlan seatPaint(int seat, int lane, int lanes, int lastColumn)
{
    // The seat's rows in the grid.
    const int k = RaceTables::seatRow(seat);
    const int lapsRow = RaceTables::gridRow(k + entre::race::LapsRow);
    const int bestRow = RaceTables::gridRow(k + entre::race::BestRow);
    const int lastRow = RaceTables::gridRow(k + entre::race::LastRow);
    PaintPlan plan;
    if (lane >= 1 && lane <= lanes) {
        const int c = RaceTables::laneColumn(lane);
        plan.push_back({lapsRow, entre::race::Carried, lapsRow, lastColumn, rgb::Yellow, {}, {}});
        plan.push_back({lapsRow, c, lapsRow, c, {}, {}, true});
        plan.push_back({bestRow, c, bestRow, c, rgb::Blue, rgb::White, true});
        plan.push_back({lastRow, c, lastRow, c, rgb::Green, {}, true});
    } else if (lane > lanes) {
        plan.push_back({lapsRow, entre::race::Carried, lastRow, lastColumn, rgb::LightGrey, {}, {}});
    }
    return plan;
}

PaintPlan moveSeats(RaceTables& t, const std::vector<uint8_t>& table, int lanes)
{
    Table2D& entre = t.ArrayEntre();
    Table2D& clas = t.ArrayClas();
    const int seats = entre.rowCount() / entre::race::RowsPerSeat;
    clas.sort({{clas::Seat, Table2D::Order::Ascending, Table2D::Compare::Long}});
    const int lastColumn = t.GEntre.columns() - 1;
    PaintPlan plan;
    plan.push_back({RaceTables::gridRow(0), entre::race::FirstLane, t.GEntre.rows() - 1, lastColumn, rgb::White,
                    rgb::Black, false});
    for (int s = 0; s < seats; ++s) {
        const int lastRow = RaceTables::seatRow(s) + entre::race::LastRow;
        const bool hasLane = !entre.isEmptyCell(lastRow, entre::race::CurrentLane);
        int lane = 0;
        if (hasLane) {
            const int64_t from = entre.number(lastRow, entre::race::CurrentLane);
            lane = (from >= 0 && from < int64_t(table.size())) ? table[size_t(from)] : 0;
            t.setEntre(lastRow, entre::race::CurrentLane, lane);
        }
        const PaintPlan seatPlan = seatPaint(s, lane, lanes, lastColumn);
        plan.insert(plan.end(), seatPlan.begin(), seatPlan.end());
        if (s < clas.rowCount()) clas.set(s, clas::Lane, hasLane ? lane : 0);
    }
    t.sortClasBy(clas::Lane);
    return plan;
}

QString LaneChangeFlow::noLaneChangeText()
{
    return QStringLiteral("En el sistema Korvat - Loventis por pilotos No hay cambio de carril.");
}

QString LaneChangeFlow::noPreviousLaneChangeText(uint8_t idioma)
{
    return idioma == 2 ? QStringLiteral("Heat %1 is in its first lane change: there is no previous lane change to go "
                                        "back to, and the drivers stay on their lanes.")
                       : QStringLiteral("La manga %1 está en su primer cambio de carril: no hay un cambio de carril "
                                        "anterior al que volver, y los pilotos siguen en sus carriles.");
}

bool LaneChangeFlow::Command3_Click() { return change(true); }
bool LaneChangeFlow::Command17_Click() { return change(false); }
bool LaneChangeFlow::changeAtStart() { return change(true, true); }

bool LaneChangeFlow::Command4_Click()
{
    if (!session_.activeRun()) return false;
    if (app_.ask(screen_.mensaje(9), mb::YesNo | mb::Question) != mb::Yes) return false;
    // The box waited for the operator: the lap counter may have moved the
    // heat meanwhile (a new run on these lanes), and then nothing is erased.
    // The rule decodes what the counter sent first, so the laps already
    // received are recorded before the lane is erased, and the erase takes
    // them too.
    const ActiveRun* run = answers_.commandGoesAhead();
    if (!run) return false;
    if (hooks.drainReceiveBuffer) hooks.drainReceiveBuffer(true);
    eraseLane(run->stage().voidRun());
    return true;
}

bool LaneChangeFlow::repeatAtStart(int voidRun)
{
    eraseLane(voidRun);
    return true;
}

void LaneChangeFlow::eraseLane(int voidRun)
{
    ActiveRun* run = session_.activeRun();
    if (!run) return;
    // After the rotation's last segment the index rests (-1) while the seats
    // stay on that segment's lanes: the segment repeated is that one, and its
    // laps run again under its own index, not as laps after the rotation.
    if (run->CambioCarrilEnCurso() < 0) {
        const int limit = LaneRotationIndex::limitOf(*run);
        if (limit > 0) run->toSegment(LaneRotationIndex::retreat(run->CambioCarrilEnCurso(), limit).index);
    }
    RepeatLaneInput in;
    in.manga = run->MangaEnCurso();
    in.lanes = run->NumCarriles();
    in.quick = run->quick();
    in.perHeat = seatsPerHeat(run->NumCarriles(), run->definition().additionalSeats, in.quick);
    in.totalWord = totalWord();
    in.run = voidRun;
    in.segment = run->CambioCarrilEnCurso();
    Status st;
    if (!session_.Carrera) {
        st = Status::fail(err::NoCurrentRecord, QStringLiteral("No race file is open."));
    } else {
        // One step of the lap rows' writer: a fault of the disk holds it,
        // told once, and the tally lets the laps go at once.
        LapRowWriter rows(session_.journal(), screen_.tally);
        st = repeatLaneRows(rows, screen_.tables, screen_.tally, session_.ArrayMangas, in).status;
    }
    if (!st.ok() && report) report(st.error());
    app_.run.ClasificacionCambiada = true;
    screen_.notifyChanged();
    if (hooks.classification) hooks.classification(run->CambioCarrilEnCurso());
}

QString LaneChangeFlow::totalWord() const
{
    return screen_.mensaje(16).isEmpty() ? QStringLiteral("Total vueltas:") : screen_.mensaje(16);
}

bool LaneChangeFlow::backOntoLaps(const std::vector<uint8_t>& table, int lanes) const
{
    // Each seat's laps on the lane the table sends it to, as the run's tally
    // counts them (not as a grid shows them).
    const ActiveRun* run = session_.activeRun();
    if (!run) return false;
    const int manga = run->MangaEnCurso();
    const QStringList codes = heatSeatCodes(session_.ArrayMangas, *run, manga);
    const Table2D& entre = screen_.tables.ArrayEntre();
    for (int s = 0; s < entre.rowCount() / entre::race::RowsPerSeat; ++s) {
        const int lastRow = RaceTables::seatRow(s) + entre::race::LastRow;
        if (entre.isEmptyCell(lastRow, entre::race::CurrentLane)) continue;
        const int64_t lane = entre.number(lastRow, entre::race::CurrentLane);
        const int p = (lane >= 0 && lane < int64_t(table.size())) ? table[size_t(lane)] : 0;
        bool numeric = false;
        const int64_t code = codes.value(s).trimmed().toLongLong(&numeric);
        if (p >= 1 && p <= lanes && numeric && code != 0 && screen_.tally.hasLane(code, manga, p) &&
            screen_.tally.laneLaps(code, manga, p) != 0)
            return true;
    }
    return false;
}

bool LaneChangeFlow::change(bool forward, bool atStart)
{
    ActiveRun* run = session_.activeRun();
    if (!run) return false;
    const RunDefinition& def = run->definition();
    if (!def.raceKind.laneChanges()) {
        if (!atStart) app_.dialogs().msgBox(noLaneChangeText(), mb::OKOnly);
        return false;
    }
    const int seats = run->heatSeats();
    const int limit = LaneRotationIndex::limitFor(def.groupings, run->PosicionesGrupo(), seats);
    // In the heat's first lane segment there is no lane change to take
    // back: the seats stay, and every lap goes on landing in a segment the
    // heat has.
    if (!forward && !atStart && limit > 0 && run->CambioCarrilEnCurso() == 0) {
        app_.dialogs().msgBox(noPreviousLaneChangeText(app_.Idioma).arg(run->MangaEnCurso()),
                              mb::OKOnly | mb::Information);
        return false;
    }
    const LaneRotationIndex::Step step = forward ? LaneRotationIndex::advance(run->CambioCarrilEnCurso(), limit)
                                                 : LaneRotationIndex::retreat(run->CambioCarrilEnCurso(), limit);
    const std::vector<uint8_t>& table = forward ? screen_.CarrilSiguiente() : screen_.CarrilAnterior();
    // Message 7 at most once, before anything moves: a seat goes back to a
    // lane where it has laps.
    if (!forward && step.move && backOntoLaps(table, run->NumCarriles()))
        app_.dialogs().msgBox(screen_.mensaje(7), mb::OKOnly | mb::Information);
    // The operator has answered: nothing moves when the heat has moved on.
    // The rule decodes what the counter sent first (laps already received
    // belong to the segment that is ending; a start among them refuses the
    // change), then the seats move.
    run = atStart ? session_.activeRun() : answers_.commandGoesAhead();
    if (!run) return false;
    const std::function<void(bool)> drain = atStart ? std::function<void(bool)>() : hooks.drainReceiveBuffer;
    const bool teams = def.raceKind.teamRace();
    if (!step.move) {
        run->toSegment(step.index);
        if (step.rotationEnds && teams && hooks.closeTeamStints) hooks.closeTeamStints();
        return false;
    }
    if (hooks.busy) hooks.busy(true);
    // The buffer is emptied: every complete frame received so far was
    // recorded under the old segment as the rule was asked.
    if (drain) drain(true);
    run->toSegment(step.index);

    RaceTables& t = screen_.tables;
    if (hooks.movePanels) hooks.movePanels(seats, table);
    applyPaint(t.GEntre, moveSeats(t, table, run->NumCarriles()));
    // The seats on their new lanes count as the tally has it.
    showHeatCounts(t, screen_.tally, heatSeatCodes(session_.ArrayMangas, *run, run->MangaEnCurso()),
                   HeatShown{run->MangaEnCurso(), run->NumCarriles(), run->CambioCarrilEnCurso(), totalWord()});
    screen_.notifyChanged();
    if (hooks.classification) hooks.classification(run->CambioCarrilEnCurso());
    if (hooks.busy) hooks.busy(false);
    return true;
}

}  // namespace vk
