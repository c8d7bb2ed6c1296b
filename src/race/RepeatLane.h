#pragma once
// Repeating the running lane segment of a heat: for every seat with a
// pilot on a real lane, that lane's laps of this heat leave Historial and
// the race's tally, and the seat's block shows what the tally counts then.
#include "ErrorInfo.h"

#include <QString>

namespace vk {

class Database;
class HeatTally;
class RaceTables;
class Table2D;

struct RepeatLaneInput {
    int manga = 0;       // MangaEnCurso
    int lanes = 0;       // NumCarriles
    int perHeat = 0;     // plan rows per heat (quick race: the lanes)
    bool quick = false;
    QString totalWord;   // "Total vueltas:" / "Total laps:" in the running language
    int segment = 0;     // the running lane segment (its lanes' hand corrections shown)
    // The void run whose rows go: only its lap rows leave the file (and the
    // lane's rows that belong to no run: hand corrections, laps stored by
    // older programs), never a later run's. 0: every row of the lane.
    int run = 0;
};

// Every statement is bound and limited to heat `manga`. A failed delete is
// returned (the first one), the lane's rows then stay in the tally as in
// the file, and the next seat still runs. The seats' blocks and their
// ranking rows follow at once.
Status repeatLaneRows(Database& db, RaceTables& t, HeatTally& tally, const Table2D& plan, const RepeatLaneInput& in);

}  // namespace vk
