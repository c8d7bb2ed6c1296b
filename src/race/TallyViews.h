#pragma once
// The heat's counts as the race screen's tables show them, read from the
// run's tally (HeatTally) and never kept anywhere else: each seat's block of
// the lane grid (its laps, best and last lap on every lane, its total and
// carried laps, its time sum, the hand corrections of its lane in the
// running segment and the "+n" / "-n" marks of the heat), its row of the
// heat ranking, and each competitor's counts in the general classification.
#include "HeatTally.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk {

class ActiveRun;
class RaceTables;
class Table2D;

// What the seats of a heat show, beside the tally.
struct HeatShown {
    int manga = 0;
    int lanes = 0;       // the real lanes
    int segment = 0;     // the running lane segment (the hand corrections of its lane)
    QString totalWord;   // "Total vueltas:" / "Total laps:"
};

// Seat `seat`'s block, `code` its competitor (0: an empty seat, which
// counts nothing), on the lane the block says it is on now. `timeKey`: the
// ranking's time key takes the seat's lap-time sum (a heat just loaded).
void showSeatCounts(RaceTables& t, const HeatTally& tally, int seat, int64_t code, const HeatShown& heat,
                    bool timeKey = false);
// Every seat of the heat, `seatCodes` their codes in the plan.
void showHeatCounts(RaceTables& t, const HeatTally& tally, const QStringList& seatCodes, const HeatShown& heat,
                    bool timeKey = false);

// Competitor row `row` of ArrayGeneral takes his counts.
void showCompetitorFigures(Table2D& general, int row, const CompetitorFigures& f);
// His laps of the segment now as the team summary keeps them
// (Resum.VoltesParcials): never below 0, as its -1 means "unchanged" and
// would leave the count of before.
int32_t summarySegmentLaps(const Table2D& general, int row);

// The heats of the pass the running heat lies in (a plan of `planRows`
// rows, run as many times as the race's passes say).
PassHeats runningPass(const ActiveRun& run, int planRows);
// A competitor's figures as the running heat shows them: the standings'
// lane segments (standingsSegment), the running pass.
CompetitorFigures runningFigures(const HeatTally& tally, const ActiveRun& run, int planRows, int64_t code);
// The last lane segment the standings count while the heat is in lane
// segment `segment`: the rotation's last one once it has ended.
int standingsSegment(const ActiveRun& run);

}  // namespace vk
