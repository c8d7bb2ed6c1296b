#pragma once
// Repeating the running lane segment of a heat: for every seat with a
// pilot on a real lane, that lane's laps of this heat leave Historial and
// the race screen's tables, and the seat's totals are worked out again
// from the lanes that remain.
#include "ErrorInfo.h"

#include <QString>

namespace vk {

class Database;
class RaceTables;
class Table2D;

struct RepeatLaneInput {
    int manga = 0;       // MangaEnCurso
    int lanes = 0;       // NumCarriles
    int perHeat = 0;     // plan rows per heat (quick race: the lanes)
    bool quick = false;
    QString totalWord;   // "Total vueltas:" / "Total laps:" in the running language
    // The void run whose rows go: only its lap rows leave the file (and the
    // lane's rows that belong to no run: hand corrections, laps stored by
    // older programs), never a later run's. 0: every row of the lane.
    int run = 0;
};

// Every statement is bound and limited to heat `manga`. A failed step is
// returned (the first one) and the next step still runs; a lane whose rows
// could not be deleted shows what is still stored. The seat's total in
// ArrayClas follows at once.
Status repeatLaneRows(Database& db, RaceTables& t, const Table2D& plan, const RepeatLaneInput& in);

}  // namespace vk
