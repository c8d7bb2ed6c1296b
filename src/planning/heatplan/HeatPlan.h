#pragma once
// The heat plan ArrayMangas and the operations that build and reshape it,
// without widgets: the race layout (one row per seat, S seats per heat) and
// the timed-heat list (one row per pilot in driving order), the automatic
// generation, the hand layout, the heats reloaded after the timed heat,
// "Todos los Pilotos", "Añadir manga", "Borrar Manga", the Delete key and
// the drops of drag and drop. The window binds them to the heat grid; the
// participants' placed flags are derived from the plan when it is saved
// (PlanSave.h), never written while the plan is edited.
#include "HeatSeats.h"
#include "HeatSelection.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <vector>

namespace vk::heatplan {

// The plan's layouts (race plan, timed-heat list) are named in
// SharedTables.h: mangas::race, mangas::timed.

// The seats of a heat: `lanes` real lanes, then the additional seats (the
// "0" entries of the lane-change list). Every operation, the heat loading of
// the run included, takes the additional seats as the last seats of a heat.
struct PlanShape {
    int lanes = 0;
    int additional = 0;

    int seats() const { return seatsPerHeat(lanes, additional, false); }
    // Whether seat j (1 to seats()) of a heat is an additional seat.
    bool isAdditional(int j) const { return j > lanes; }
    // The lane of seat j (1 to lanes), 0 for an additional seat.
    int laneOf(int j) const { return isAdditional(j) ? 0 : j; }
};

// A participant as the participant table gives him.
struct Participant {
    QVariant codi;
    QString nom;
    QString cognoms;
    QString code() const;  // the code as the plan stores it
};

// ---- reading the plan ------------------------------------------------------
// The seat holds nobody (its code reads as empty text).
bool emptySeat(const Table2D& plan, int row);
// First row whose code is `code`, -1 when none (or when `code` is empty).
int findCode(const Table2D& plan, const QString& code);
// The codes the plan places.
QSet<QString> placedCodes(const Table2D& plan);
// Number of heats of a race plan: the rows taken in runs of S, the last run
// counted even when partial.
int heatCount(const Table2D& plan, const PlanShape& shape);

// The timed-heat list is shown when heat 0 is chosen (`mangaAct` "0") or
// when the race has a timed heat whose first EstadoCarrera row is not
// "Terminada"; `pendingTimedHeat` is the second half alone.
bool pendingTimedHeat(bool crono, const QString& firstEstado);
bool timedListShown(const QString& mangaAct, bool crono, const QString& firstEstado);

// ---- building ----------------------------------------------------------------
// The timed-heat list: one row per participant in order; done mark 0, the
// timed lane on row 0, code, name, surname, times and laps 0.
void buildTimedList(Table2D& plan, const std::vector<Participant>& participants, const QString& timedLane);
// Automatic generation: heats of S seats, the participants in order on the
// lane seats, the additional seats and the seats past the last participant
// empty. Returns the number of heats (no participants: 0, plan unchanged).
int generateRacePlan(Table2D& plan, const std::vector<Participant>& participants, const PlanShape& shape);
// The heats computed from the timed heat (table Manga in Ordre order).
void loadComputedHeats(Table2D& plan, const std::vector<PlanSeat>& seats, const PlanShape& shape);
// Hand composition: ceil(P / lanes) empty heats (at least one), heat and
// lane numbers only. Returns the number of heats.
int layoutHandHeats(Table2D& plan, int participants, const PlanShape& shape);

// "Todos los Pilotos": each participant not yet in the plan takes the first
// empty seat in row order, additional seats included. Returns the indexes
// (into `unplaced`) of the participants placed.
std::vector<int> fillEmptySeats(Table2D& plan, const std::vector<Participant>& unplaced);
// "Añadir manga": completes a partial last heat, appends one heat and
// renumbers heats and lanes. Returns the number of heats.
int addHeat(Table2D& plan, const PlanShape& shape);
// "Borrar Manga": removes the last S rows. Returns the number of heats left,
// or -1 when the plan had no rows (nothing done).
int removeLastHeat(Table2D& plan, const PlanShape& shape);

// ---- the done mark of the timed-heat list ----------------------------------
// Writes "X" in column 0 of every row with laps; returns whether any changed.
bool markDoneRows(Table2D& plan);
bool isDone(const Table2D& plan, int row);

// ---- Delete key ----------------------------------------------------------------
struct Removal {
    bool changed = false;
    QString released;     // code of the participant taken out ("" when none)
    int currentRow = -1;  // the grid's current row afterwards
};
// Race plan: empties the seat (heat and lane stay). Timed list: removes the
// row; a new first row takes the timed lane.
Removal removeSeat(Table2D& plan, int row, bool timedList, const QString& timedLane);

// ---- drag and drop ---------------------------------------------------------------
// A drag may start on a cell of column 1 or above of a row not marked done.
bool canStartDrag(const Table2D& plan, int row, int column);
// Drop-allowed feedback over the heat grid: `row` is the record under the
// pointer, -1 below the last record or over the header.
bool dropAllowed(const Table2D& plan, int row, bool fromPlan);

enum class DropVerdict {
    Nothing,         // no change
    Changed,         // the plan changed: rebind and mark unsaved
    AlreadyPlaced,   // message 19; no change
};
struct Drop {
    DropVerdict verdict = DropVerdict::Nothing;
    QString released;     // code of the occupant displaced ("" when none)
    int currentRow = -1;  // the grid's current row afterwards (-1: leave it)
};
// A seat of the heat grid dropped on record `to` (-1: no record there).
// Race plan: code, name and surname exchanged; timed list: every column but
// the lane label. Drops on a done row change nothing.
Drop exchangeSeats(Table2D& plan, int from, int to, bool timedList);
// A participant of the unplaced list dropped on the race plan at record
// `to` (-1: below the last record).
Drop placeInRacePlan(Table2D& plan, const Participant& p, int to, const PlanShape& shape);
// A participant dropped on the timed-heat list at record `to` (-1: none):
// inserted before that record, but never after the first done pilot.
Drop placeInTimedList(Table2D& plan, const Participant& p, int to, const QString& timedLane);

}  // namespace vk::heatplan
