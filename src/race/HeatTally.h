#pragma once
// The counts of the running race as its lap rows make them, in memory: the
// rows of the race file's lap table (Historial), folded by competitor,
// heat, lane segment, lane and run of the lap counter. The run keeps one
// (RaceHeat). A heat's load builds it from the race file once; from then on
// the lap, the hand corrections and the erases change it through the
// operations below, each the one writer of what it changes, as they change
// the file. Everything that shows a count of the heat or of the race reads
// it here: the lane grid (laps, best and last lap of each lane, totals, the
// "+n" / "-n" marks), the heat ranking, the standings and the team summary
// that follows them, the coma's totals and the heat's result in General.
//
// The counts, as the lap table gives them (only rows with a time above 0):
//   - a competitor's laps on a lane of a heat: the highest lap the counter
//     numbered there (0 when it has none), plus the laps added by hand
//     there, less those removed;
//   - his laps in a lane segment of a heat: the same over the segment's rows;
//   - his laps of the whole race: the sum of his lanes' highest laps over
//     every heat, plus the race's laps added by hand, less those removed,
//     never below 0.
#include "ErrorInfo.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace vk {

class Database;
class Table2D;

// One row of the lap table, as the tally folds it.
struct TallyRow {
    int64_t code = 0;    // CodiPilot: the pilot, or the team in a team race
    int manga = 0;       // the heat
    int segment = 0;     // CambioCarril: the lane segment
    int lane = 0;        // Carril
    int run = 0;         // Run: the lap counter's run (0: none)
    int64_t vuelta = 0;  // above 0 the counter's lap; 0 a lap added by hand, below 0 one removed
    int64_t tiempo = 0;  // the lap time (the no-time value for none); a row at 0 or below counts nowhere
    int64_t tick = -1;   // tiempototal, the tick of the pass; -1 for none
};

// The heats of the pass over the heat plan that the running heat lies in:
// `first` to `last`. The first pass starts at heat 1; a later one is a
// repeated pass.
struct PassHeats {
    int first = 1;
    int last = std::numeric_limits<int>::max();
    bool repeated() const { return first > 1; }
    bool holds(int manga) const { return manga >= first && manga <= last; }
};

// What the standings rank a competitor on, for the lane segments 0 to K.
struct CompetitorFigures {
    int64_t laps = 0;         // segments 0 to K of the race's heats (the standings' "Nº Vueltas")
    int64_t segmentLaps = 0;  // segment K in the running pass's heats
    int64_t lastPass = -1;    // the latest pass counted; -1 for none
    int64_t raceLaps = 0;     // the whole race, never below 0
    int64_t raceBest = 0;     // his best lap time of the race; 0 for none
    int64_t added = 0;        // laps added by hand in the race
    int64_t removed = 0;      // laps removed by hand in the race
    bool operator==(const CompetitorFigures&) const = default;
};

class HeatTally {
public:
    // ---- built and changed ----------------------------------------------
    void clear();
    // The race file's lap rows, folded; the last timed lap of each lane
    // kept for heat `manga` (the one loaded). On a failure the tally is
    // left empty.
    Status load(Database& db, int manga);
    // A lap row written, by the lap counter or by hand.
    void add(const TallyRow& row);
    // The rows of `code` on `lane` of heat `manga` go: those of run `run`
    // and those of no run, or every one when `run` is 0 (a lane repeated).
    void eraseLane(int64_t code, int manga, int lane, int run);
    // The rows of `code` on `lane` of heat `manga` in lane segment
    // `segment` go (a lane's result typed by hand replaces them).
    void eraseSegmentLane(int64_t code, int manga, int segment, int lane);
    // Every row of heat `manga` goes (the heat repeated).
    void eraseHeat(int manga);

    // ---- a heat's lanes ---------------------------------------------------
    // Whether `code` has a row on `lane` of heat `manga`.
    bool hasLane(int64_t code, int manga, int lane) const;
    // His laps there: the highest lap numbered (0 when none) + added - removed.
    int64_t laneLaps(int64_t code, int manga, int lane) const;
    // The highest lap the counter numbered there (0 when none).
    int64_t laneHighest(int64_t code, int manga, int lane) const;
    // His best lap time there and the time of his latest timed lap (the
    // heat loaded, or laps counted since); 0 for none.
    int64_t laneBest(int64_t code, int manga, int lane) const;
    int64_t laneLast(int64_t code, int manga, int lane) const;
    // The sum of his lap times there.
    int64_t laneTimeSum(int64_t code, int manga, int lane) const;
    // His laps added and removed by hand in heat `manga`, in lane segment
    // `segment` and on lane `lane` when they are given.
    int64_t handAdded(int64_t code, int manga, std::optional<int> segment = std::nullopt,
                      std::optional<int> lane = std::nullopt) const;
    int64_t handRemoved(int64_t code, int manga, std::optional<int> segment = std::nullopt,
                        std::optional<int> lane = std::nullopt) const;

    // ---- the standings ----------------------------------------------------
    // Lane segments 0 to `lastSegment` (none when it is negative) over the
    // race's heats: in a first pass over the heat plan his first heat with
    // rows in a segment counts, in a repeated pass every heat; a segment's
    // hand laps count over all heats. His laps of segment `lastSegment`
    // are those of the running pass's heats only (his first of them with
    // rows there in a first pass, all of them in a repeated one) with
    // their hand laps there: what he drove in the segment now, never
    // what an earlier pass left.
    CompetitorFigures figures(int64_t code, int lastSegment, const PassHeats& pass) const;

    // ---- who shows it -------------------------------------------------------
    // `changed` is called after each change of the counts (a load, a row, an
    // erase) for as long as the caller keeps it; dropping it ends the calls.
    using Watch = std::shared_ptr<const std::function<void()>>;
    void watch(const Watch& changed);

    // How many rows it has folded (for the benchmark and the tests).
    size_t cells() const;

private:
    using Key = std::tuple<int, int, int, int>;  // heat, segment, lane, run
    struct Cell {
        int64_t highest = 0;       // the highest lap numbered (0 when none)
        int64_t added = 0;
        int64_t removed = 0;
        int64_t best = 0;          // the best lap time (0: none)
        int64_t timeSum = 0;
        int64_t latestTick = -1;   // the latest pass
        int64_t lastTime = 0;      // the time of the latest timed lap
        int64_t lastTimeTick = -1;
    };
    static void fold(Cell& c, const TallyRow& row);
    void changed();
    std::map<int64_t, std::map<Key, Cell>> byCode_;
    std::vector<std::weak_ptr<const std::function<void()>>> watches_;
};

// A lap-time number as the standings and the lane grid show it ("05.123");
// empty for 0 and for the no-time value.
QString tallyTimeText(int64_t time);

}  // namespace vk
