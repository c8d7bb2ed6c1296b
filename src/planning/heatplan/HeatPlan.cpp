/*
 * Builds and edits the heat plan in a Table2D the caller owns; nothing is remembered between
 * calls. The table holds either a race layout of equal runs of seats or a timed list of one row
 * per pilot, and the caller must use the functions that fit the layout in it. A seat is free when
 * its code reads as empty text, and the functions that place unplaced participants first look the
 * code up, so that nobody appears twice. Edits made by hand report back through Drop or Removal,
 * which tell the caller whose code was freed and which row becomes current.
 */
#include "HeatPlan.h"

#include <algorithm>

namespace vk::heatplan {

namespace {

const QString kDone = QStringLiteral("X");

// The race plan and the timed list alike.
void writeParticipant(Table2D& plan, int row, const Participant& p)
{
    plan.set(row, mangas::seat::Codi, p.code());
    plan.set(row, mangas::seat::Nom, p.nom);
    plan.set(row, mangas::seat::Cognoms, p.cognoms);
}

// Leaves the lane label alone, so callers write TimedLane themselves, before or after this.
void writeTimedRow(Table2D& plan, int row, const Participant& p)
{
    plan.set(row, mangas::timed::Done, 0);
    writeParticipant(plan, row, p);
    plan.set(row, mangas::timed::Time1, 0);
    plan.set(row, mangas::timed::Time2, 0);
    plan.set(row, mangas::timed::Laps, 0);
}

// Also turns away the -1 that callers pass when no record lies under the pointer.
bool validRow(const Table2D& plan, int row) { return row >= 0 && row < plan.rowCount(); }

}  // namespace

QString Participant::code() const
{
    return Table2D::toText(codi);
}

bool emptySeat(const Table2D& plan, int row)
{
    return plan.text(row, mangas::seat::Codi).isEmpty();
}

int findCode(const Table2D& plan, const QString& code)
{
    // Without this test an empty code would match the first free seat.
    if (code.isEmpty()) return -1;
    for (int r = 0; r < plan.rowCount(); ++r)
        if (plan.text(r, mangas::seat::Codi) == code) return r;
    return -1;
}

QSet<QString> placedCodes(const Table2D& plan)
{
    QSet<QString> out;
    for (int r = 0; r < plan.rowCount(); ++r)
        if (!emptySeat(plan, r)) out.insert(plan.text(r, mangas::seat::Codi));
    return out;
}

int heatCount(const Table2D& plan, const PlanShape& shape)
{
    const int s = shape.seats();
    if (s <= 0) return 0;
    // Rounds up: 7 rows with 3 seats per heat give (7 + 2) / 3 = 3 heats.
    return (plan.rowCount() + s - 1) / s;
}

bool pendingTimedHeat(bool crono, const QString& firstEstado)
{
    // Any state other than "Terminada" counts as pending, an empty one included.
    return crono && firstEstado != QLatin1String("Terminada");
}

bool timedListShown(const QString& mangaAct, bool crono, const QString& firstEstado)
{
    return mangaAct == QLatin1String("0") || pendingTimedHeat(crono, firstEstado);
}

void buildTimedList(Table2D& plan, const std::vector<Participant>& participants, const QString& timedLane)
{
    // Cleared before the empty test, so a list without participants leaves an empty plan, whereas
    // generateRacePlan returns with the old rows intact.
    plan.clear();
    if (participants.empty()) return;
    plan.resize(int(participants.size()), mangas::timed::Columns);
    for (int r = 0; r < int(participants.size()); ++r) writeTimedRow(plan, r, participants[r]);
    plan.set(mangas::timed::OnLaneRow, mangas::timed::TimedLane, timedLane);
}

int generateRacePlan(Table2D& plan, const std::vector<Participant>& participants, const PlanShape& shape)
{
    const int s = shape.seats();
    if (participants.empty() || shape.lanes <= 0 || s <= 0) return 0;
    // Heats are counted by lanes but rows by seats: 7 participants on 3 lanes with 1 additional
    // seat make 3 heats of 4 seats, 12 rows, and the last heat has one occupied lane.
    const int heats = int((participants.size() + shape.lanes - 1) / shape.lanes);
    plan.resize(heats * s, mangas::race::Columns);
    size_t next = 0;
    for (int h = 1; h <= heats; ++h) {
        for (int j = 1; j <= s; ++j) {
            // Heats and seats count from 1 and rows from 0: heat 2, seat 3 with 4 seats per heat
            // is row 6.
            const int row = (h - 1) * s + j - 1;
            plan.set(row, mangas::race::Heat, h);
            // An additional seat is blanked and uses up no participant, so the next one in order
            // goes to the next lane seat.
            if (shape.isAdditional(j)) {
                for (int c = mangas::race::Lane; c <= mangas::race::Cognoms; ++c) plan.set(row, c, QString());
                continue;
            }
            plan.set(row, mangas::race::Lane, QString::number(shape.laneOf(j)));
            if (next < participants.size()) writeParticipant(plan, row, participants[next++]);
        }
    }
    return heats;
}

void loadComputedHeats(Table2D& plan, const std::vector<PlanSeat>& seats, const PlanShape& shape)
{
    buildPlanLayout(plan, seats, shape.lanes, shape.additional);
}

int layoutHandHeats(Table2D& plan, int participants, const PlanShape& shape)
{
    const int s = shape.seats();
    if (shape.lanes <= 0 || s <= 0) return 0;
    // At least one heat is laid out even with no participants, so there are seats to fill by hand.
    const int heats = std::max(1, (participants + shape.lanes - 1) / shape.lanes);
    plan.resize(heats * s, mangas::race::Columns);
    for (int h = 1; h <= heats; ++h) {
        for (int j = 1; j <= s; ++j) {
            const int row = (h - 1) * s + j - 1;
            plan.set(row, mangas::race::Heat, h);
            if (!shape.isAdditional(j)) plan.set(row, mangas::race::Lane, shape.laneOf(j));
        }
    }
    return heats;
}

std::vector<int> fillEmptySeats(Table2D& plan, const std::vector<Participant>& unplaced)
{
    std::vector<int> placed;
    for (int i = 0; i < int(unplaced.size()); ++i) {
        const Participant& p = unplaced[i];
        // The plan is searched again for each participant, so a code listed twice in `unplaced` is
        // placed only once. An empty code is skipped because its seat would still read as free.
        if (p.code().isEmpty() || findCode(plan, p.code()) >= 0) continue;
        int row = -1;
        for (int r = 0; r < plan.rowCount() && row < 0; ++r)
            if (emptySeat(plan, r)) row = r;
        if (row < 0) continue;
        writeParticipant(plan, row, p);
        placed.push_back(i);
    }
    return placed;
}

int addHeat(Table2D& plan, const PlanShape& shape)
{
    const int s = shape.seats();
    if (s <= 0) return 0;
    if (plan.columnCount() < mangas::race::Columns) plan.resizeKeeping(plan.rowCount(), mangas::race::Columns);
    // Padding comes first so that the new heat starts on a multiple of the seat count: 10 rows
    // with 4 seats grow to 12, and the added heat brings them to 16, giving 4 heats.
    if (plan.rowCount() % s != 0) plan.appendRows(s - plan.rowCount() % s);
    const int heats = plan.rowCount() / s + 1;
    plan.appendRows(s);
    int row = -1;
    for (int h = 1; h <= heats; ++h) {
        for (int j = 1; j <= s; ++j) {
            ++row;
            plan.set(row, mangas::race::Heat, h);
            if (!shape.isAdditional(j)) plan.set(row, mangas::race::Lane, shape.laneOf(j));
        }
    }
    return heats;
}

int removeLastHeat(Table2D& plan, const PlanShape& shape)
{
    if (plan.rowCount() == 0) return -1;
    // With 8 rows and 4 seats, rows 4 to 7 go; a plan shorter than one heat is emptied. The
    // minimum of 1 keeps the count usable when the shape has no seats.
    const int s = std::max(1, shape.seats());
    const int from = std::max(0, plan.rowCount() - s);
    plan.deleteRows(from, plan.rowCount() - from);
    return heatCount(plan, shape);
}

bool isDone(const Table2D& plan, int row)
{
    return plan.text(row, mangas::timed::Done) == kDone;
}

bool markDoneRows(Table2D& plan)
{
    // A table narrower than the timed layout is not a timed list, so it is left alone.
    if (plan.columnCount() < mangas::timed::Columns) return false;
    bool changed = false;
    for (int r = 0; r < plan.rowCount(); ++r) {
        // Rows already marked are skipped, so a second call with no new laps returns false.
        if (plan.real(r, mangas::timed::Laps) > 0 && !isDone(plan, r)) {
            plan.set(r, mangas::timed::Done, kDone);
            changed = true;
        }
    }
    return changed;
}

Removal removeSeat(Table2D& plan, int row, bool timedList, const QString& timedLane)
{
    Removal out;
    if (!validRow(plan, row)) return out;
    out.changed = true;
    // Read before the row is deleted or blanked, since the code is gone afterwards.
    out.released = plan.text(row, mangas::seat::Codi);
    if (timedList) {
        plan.deleteRows(row, 1);
        // The label belongs to the first row, not to a pilot: when that row goes, the next pilot
        // moves up without it.
        if (plan.rowCount() > 0 && row == mangas::timed::OnLaneRow)
            plan.set(mangas::timed::OnLaneRow, mangas::timed::TimedLane, timedLane);
        // Selects the row above the removed one: 3 gives 2, 0 stays 0, and an emptied list gives
        // -1.
        out.currentRow = plan.rowCount() == 0 ? -1 : std::max(0, row - 1);
    } else {
        for (int c = mangas::race::Codi; c <= mangas::race::Cognoms; ++c) plan.set(row, c, QString());
        out.currentRow = row;
    }
    return out;
}

// The first column, the heat number or the timed list's done mark, does not
// start a drag.
static_assert(mangas::race::Heat == mangas::timed::Done);
// On a race plan the done test reads the heat number, which is not "X", so it holds back only
// timed rows.
bool canStartDrag(const Table2D& plan, int row, int column)
{
    return validRow(plan, row) && column > mangas::race::Heat && !isDone(plan, row);
}

bool dropAllowed(const Table2D& plan, int row, bool fromPlan)
{
    // Off the rows, only a participant from outside the plan may be dropped, as a new row can be
    // added for him; an exchange needs two existing rows.
    if (validRow(plan, row)) return !isDone(plan, row);
    return !fromPlan;
}

Drop exchangeSeats(Table2D& plan, int from, int to, bool timedList)
{
    Drop out;
    // Only the target is tested for the done mark here; canStartDrag refuses done rows as the
    // source.
    if (!validRow(plan, to) || !validRow(plan, from) || isDone(plan, to)) return out;
    static const int raceColumns[] = {mangas::race::Codi, mangas::race::Nom, mangas::race::Cognoms};
    // TimedLane is left out on purpose: the label stays on its row while the pilots change places.
    static const int timedColumns[] = {mangas::timed::Done,    mangas::timed::Codi,  mangas::timed::Nom,
                                       mangas::timed::Cognoms, mangas::timed::Time1, mangas::timed::Time2,
                                       mangas::timed::Laps};
    auto swap = [&](int c) {
        const QVariant a = plan.value(from, c);
        plan.set(from, c, plan.value(to, c));
        plan.set(to, c, a);
    };
    if (timedList) for (int c : timedColumns) swap(c);
    else for (int c : raceColumns) swap(c);
    out.verdict = DropVerdict::Changed;
    return out;
}

Drop placeInRacePlan(Table2D& plan, const Participant& p, int to, const PlanShape& shape)
{
    Drop out;
    const QString code = p.code();
    if (plan.rowCount() > 0 && findCode(plan, code) >= 0) {
        out.verdict = DropVerdict::AlreadyPlaced;
        return out;
    }
    // Handled before the seat count is checked, so the first participant can be placed even when
    // the shape has no seats.
    if (plan.rowCount() == 0) {
        plan.resize(1, mangas::race::Columns);
        plan.set(0, mangas::race::Heat, 1);
        plan.set(0, mangas::race::Lane, shape.lanes > 0 ? QVariant(1) : QVariant(QString()));
        writeParticipant(plan, 0, p);
        out.verdict = DropVerdict::Changed;
        out.currentRow = 0;
        return out;
    }
    const int s = shape.seats();
    if (s <= 0) return out;  // no heat can be computed without seats
    if (plan.columnCount() < mangas::race::Columns) plan.resizeKeeping(plan.rowCount(), mangas::race::Columns);
    int r = to;
    if (validRow(plan, r)) {
        // The occupant is overwritten below, so his code is kept for the caller.
        if (!emptySeat(plan, r)) out.released = plan.text(r, mangas::race::Codi);
    } else {
        plan.appendRows(1);
        r = plan.lastRow();
    }
    // Estimates the lane of row r from the rows above, for the test further down. With 4 lanes, a
    // 3 above gives 4 and a 4 above gives 0. A blank above gives 0 when the row before it has a
    // lane, and 1 when it has none.
    int guess = 1;
    if (r > 0) {
        const QString prev = plan.text(r - 1, mangas::race::Lane);
        const QString before = r >= 2 ? plan.text(r - 2, mangas::race::Lane) : QString();
        if (prev.isEmpty()) guess = before.isEmpty() ? 1 : 0;
        else guess = Table2D::toNumber(prev) < shape.lanes ? int(Table2D::toNumber(prev)) + 1 : 0;
    }
    const int heat = r / s + 1;
    plan.set(r, mangas::race::Heat, heat);
    writeParticipant(plan, r, p);
    // Filling the last lane at the end of the plan opens one more row in the same heat: with 4
    // lanes, a participant added after lane 3 does this.
    if (guess == shape.lanes && r == plan.lastRow()) {
        plan.appendRows(1);
        plan.set(plan.lastRow(), mangas::race::Heat, heat);
    }
    out.verdict = DropVerdict::Changed;
    out.currentRow = r;
    return out;
}

Drop placeInTimedList(Table2D& plan, const Participant& p, int to, const QString& timedLane)
{
    Drop out;
    if (plan.rowCount() > 0 && findCode(plan, p.code()) >= 0) {
        out.verdict = DropVerdict::AlreadyPlaced;
        return out;
    }
    int at = mangas::timed::OnLaneRow;
    if (plan.rowCount() == 0) {
        plan.resize(1, mangas::timed::Columns);
    } else {
        if (plan.columnCount() < mangas::timed::Columns) plan.resizeKeeping(plan.rowCount(), mangas::timed::Columns);
        int firstDone = -1;
        for (int r = 0; r < plan.rowCount() && firstDone < 0; ++r)
            if (isDone(plan, r)) firstDone = r;
        // With the first done pilot on row 2, a drop on row 4 or below the list inserts at 2, and
        // a drop on row 1 inserts at 1. With nobody done, a drop off the rows goes to the end.
        if (firstDone < 0) {
            at = validRow(plan, to) ? to : plan.rowCount();
        } else {
            at = validRow(plan, to) && to < firstDone ? to : firstDone;
        }
        plan.insertRows(at, 1);
    }
    if (at == mangas::timed::OnLaneRow) {
        plan.set(mangas::timed::OnLaneRow, mangas::timed::TimedLane, timedLane);
        // After an insertion at the top, the former first row sits one lower and must give up the
        // label.
        if (plan.rowCount() >= 2) plan.set(mangas::timed::OnLaneRow + 1, mangas::timed::TimedLane, QString());
    } else {
        plan.set(at, mangas::timed::TimedLane, QString());
    }
    writeTimedRow(plan, at, p);
    out.verdict = DropVerdict::Changed;
    out.currentRow = at;
    return out;
}

}  // namespace vk::heatplan
