#pragma once
// What the classification needs of the lap table Historial of a race file,
// per competitor: for each lane segment and heat the highest lap, the best
// time and the latest pass; the whole-race laps and best lap; the laps added
// and removed by hand.
//
// Every figure comes from an index look-up (prepared statements with bound
// values over the indexes the race files carry), so the cost follows the
// number of competitors, heats and segments, not the number of laps stored.
// Only rows with a time above 0 count. A lap removed by hand does not stand
// as a highest lap: a segment whose rows are all removals has highest lap 0.
// Best times leave out the "no time" value.
#include "ErrorInfo.h"

#include <QHash>
#include <QSqlQuery>
#include <cstdint>
#include <memory>
#include <vector>

namespace vk {

class Database;

// One heat's rows of a competitor in one segment.
struct SegmentHeat {
    int manga = 0;
    int64_t maxLap = 0;      // highest lap number (0 when only hand rows or removals)
    int64_t bestTime = -1;   // smallest real lap time; -1 when none
    int64_t latestPass = -1; // largest tiempototal; -1 when none
};

struct CompetitorLaps {
    // segments[k]: the heats (ascending) with rows in segment k.
    std::vector<std::vector<SegmentHeat>> segments;
    std::vector<int64_t> addedInSegment;    // rows with Vuelta 0, per segment
    std::vector<int64_t> removedInSegment;  // rows with Vuelta below 0, per segment
    int64_t raceLaps = 0;   // sum over lanes and heats of the highest lap
    int64_t raceBest = -1;  // smallest real lap time of the race; -1 when none
    int64_t raceAdded = 0;
    int64_t raceRemoved = 0;
};

class LapFigures {
public:
    explicit LapFigures(std::shared_ptr<Database> db);
    ~LapFigures();

    // Reads the hand-made rows once (few) before the competitors.
    Status readHandRows();
    // The figures of `code` for segments 0 to `lastSegment` (none when it is
    // negative); the whole-race figures when `wholeRace` is set.
    Result<CompetitorLaps> competitor(int64_t code, int lastSegment, bool wholeRace);

    const std::shared_ptr<Database>& database() const { return db_; }

private:
    Result<QSqlQuery*> prepared(int which);
    Result<QVariant> first(int which, const QVariantList& params);

    std::shared_ptr<Database> db_;  // declared first: outlives the statements
    std::vector<std::unique_ptr<QSqlQuery>> statements_;
    struct Hand {
        QHash<int, int64_t> added, removed;  // by segment
        int64_t addedTotal = 0, removedTotal = 0;
    };
    QHash<int64_t, Hand> hand_;
};

}  // namespace vk
