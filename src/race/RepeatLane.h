#pragma once
// Repeating the running lane segment of a heat: for every seat with a
// pilot on a real lane, that lane's laps of this heat leave Historial and
// the race's tally (one step of the lap rows' one writer, LapRowWriter),
// and the seat's block shows what the tally counts then.
#include "ErrorInfo.h"
#include "LapRowWriter.h"

#include <QString>

namespace vk {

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

// Every statement is bound and limited to heat `manga`, and all of them are
// one step: written, or held in order while the race file's disk refuses it
// (the tally lets the lanes' rows go either way, and their laps still held
// go with them), or given up whole (the tally keeps them, as the file
// does). The seats' blocks and their ranking rows follow at once; `tally`
// is the one `rows` folds into.
HandWrite repeatLaneRows(LapRowWriter& rows, RaceTables& t, const HeatTally& tally, const Table2D& plan,
                         const RepeatLaneInput& in);

}  // namespace vk
