/*
 * Keeps lap counts and times in memory, so that the screen's figures need no query for each lap.
 * Rows come in through `load`, which reads the race file, or one by one through `add`, and are
 * gathered in cells by competitor, then by heat, segment, lane and run. The lane queries and
 * `figures` combine those cells on demand. Whatever changes the cells ends by telling the
 * watchers, which therefore read the finished state.
 */
#include "HeatTally.h"

#include "Database.h"
#include "HeatRunStore.h"
#include "LapTime.h"
#include "NoTime.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace vk {

namespace {

// NoTime marks a lap without a usable time: the lap is still counted, but stays out of best, last
// and summed times.
bool realTime(int64_t t) { return t > 0 && t != laptime::NoTime; }

}  // namespace

// Gives an empty text for 0, which is what `laneBest` and `laneLast` return when there is no time.
QString tallyTimeText(int64_t time)
{
    if (!realTime(time)) return {};
    return laptime::formatAsCounted(QVariant(qlonglong(time))).value_or(QString());
}

void HeatTally::clear()
{
    byCode_.clear();
    changed();
}

void HeatTally::watch(const Watch& w)
{
    // The list does not keep the watch alive: the caller holds it, and letting go of it ends the
    // watch.
    if (w) watches_.push_back(w);
}

void HeatTally::changed()
{
    std::erase_if(watches_, [](const auto& w) { return w.expired(); });
    // A copy: a watcher may start or end watches while it is told.
    const auto watches = watches_;
    // Locking keeps a function alive while it runs; a watch that an earlier watcher ended in this
    // round is passed over.
    for (const auto& w : watches)
        if (const Watch f = w.lock(); f && *f) (*f)();
}

size_t HeatTally::cells() const
{
    size_t n = 0;
    for (const auto& [code, cells] : byCode_) n += cells.size();
    return n;
}

void HeatTally::fold(Cell& c, const TallyRow& row)
{
    // The lap number's sign tells the kind of row: above 0 a counted lap, 0 a lap added by hand,
    // below 0 one removed by hand. Counted laps go by their highest number, not by their rows:
    // laps 1, 2 and 4 give 4.
    if (row.vuelta > 0)
        c.highest = std::max(c.highest, row.vuelta);
    else if (row.vuelta == 0)
        ++c.added;
    else
        ++c.removed;
    if (realTime(row.tiempo)) {
        if (c.best == 0 || row.tiempo < c.best) c.best = row.tiempo;
        c.timeSum += row.tiempo;
        // A row without a pass (no tiempototal: a result typed by hand) is
        // no lap the lane's last lap shows, as the load reads them.
        if (row.vuelta > 0 && row.tick >= 0 && row.tick >= c.lastTimeTick) {
            // On equal passes the row folded later wins, so laps must be added in the order they
            // came.
            c.lastTime = row.tiempo;
            c.lastTimeTick = row.tick;
        }
    }
    c.latestTick = std::max(c.latestTick, row.tick);
}

void HeatTally::add(const TallyRow& row)
{
    // A row without a time above 0 is none the lap table counts.
    if (row.tiempo <= 0) return;
    // The cell is created by its first row. A row is not recognised when it comes twice: the
    // highest lap would stay, but the time sum and the hand laps would count it again.
    fold(byCode_[row.code][Key{row.manga, row.segment, row.lane, row.run}], row);
    changed();
}

Status HeatTally::load(Database& db, int manga)
{
    // Cleared without telling the watchers, who would otherwise see an empty tally halfway. Each
    // way out tells them once.
    byCode_.clear();
    const QVariant noTime = QVariant::fromValue<qint64>(laptime::NoTime);
    // A lap's run as every reader of runs has it (0: none).
    const QString run = lapRunSql();
    // Groups the whole race file by the same rules as `fold`, not just heat `manga`, since
    // `figures` needs the other heats too. The heat given matters for the last lap times alone.
    auto q = db.query(QStringLiteral("SELECT CodiPilot, Manga, CambioCarril, Carril, %1 AS R, "
                                     "MAX(CASE WHEN Vuelta > 0 THEN Vuelta ELSE 0 END), "
                                     "SUM(CASE WHEN Vuelta = 0 THEN 1 ELSE 0 END), "
                                     "SUM(CASE WHEN Vuelta < 0 THEN 1 ELSE 0 END), "
                                     "MIN(CASE WHEN Tiempo <> ? THEN Tiempo END), "
                                     "SUM(CASE WHEN Tiempo <> ? THEN Tiempo ELSE 0 END), "
                                     "MAX(tiempototal) "
                                     "FROM Historial WHERE Tiempo > 0 "
                                     "GROUP BY CodiPilot, Manga, CambioCarril, Carril, R")
                          .arg(run),
                      {noTime, noTime});
    if (!q.ok()) {
        changed();
        return q.status();
    }
    while (q->next()) {
        Cell& c = byCode_[q->value(0).toLongLong()][Key{q->value(1).toInt(), q->value(2).toInt(), q->value(3).toInt(),
                                                        q->value(4).toInt()}];
        c.highest = std::max<qint64>(0, q->value(5).toLongLong());
        c.added = q->value(6).toLongLong();
        c.removed = q->value(7).toLongLong();
        // MIN is null when the cell has no lap with a real time; 0 then stands for no best.
        c.best = q->value(8).isNull() ? 0 : q->value(8).toLongLong();
        c.timeSum = q->value(9).toLongLong();
        // -1 stands for no pass at all, which keeps it apart from a pass at 0.
        c.latestTick = q->value(10).isNull() ? -1 : q->value(10).toLongLong();
    }
    // The last timed lap of each lane of the heat loaded, in the order the
    // laps came.
    auto last = db.query(QStringLiteral("SELECT CodiPilot, CambioCarril, Carril, %1, Tiempo, tiempototal FROM Historial "
                                        "WHERE Manga = ? AND Vuelta > 0 AND Tiempo > 0 AND Tiempo <> ? AND "
                                        "tiempototal IS NOT NULL ORDER BY tiempototal, Vuelta")
                             .arg(run),
                         {manga, noTime});
    if (!last.ok()) {
        // A tally without its last times is not kept: it is emptied, as after a failure of the
        // first query.
        clear();
        return last.status();
    }
    // Rows come with the earliest pass first, so each overwrites the one before: passes at 1000
    // and 1850 leave the time of 1850. Looking up with `find` keeps this query from creating cells
    // that have no counts.
    while (last->next()) {
        auto code = byCode_.find(last->value(0).toLongLong());
        if (code == byCode_.end()) continue;
        auto cell = code->second.find(Key{manga, last->value(1).toInt(), last->value(2).toInt(), last->value(3).toInt()});
        if (cell == code->second.end()) continue;
        cell->second.lastTime = last->value(4).toLongLong();
        cell->second.lastTimeTick = last->value(5).toLongLong();
    }
    changed();
    return {};
}

void HeatTally::eraseLane(int64_t code, int manga, int lane, int run)
{
    auto it = byCode_.find(code);
    if (it == byCode_.end()) return;
    std::erase_if(it->second, [&](const auto& e) {
        const auto& [m, segment, l, r] = e.first;
        // Covers every segment of the lane. Run 0 erases all its runs; another run takes the cells
        // without a run along: run 2 erases 2 and 0 and leaves 1.
        return m == manga && l == lane && (run == 0 || r == run || r == 0);
    });
    changed();
}

void HeatTally::eraseSegmentLane(int64_t code, int manga, int segment, int lane)
{
    auto it = byCode_.find(code);
    if (it == byCode_.end()) return;
    std::erase_if(it->second, [&](const auto& e) {
        const auto& [m, s, l, r] = e.first;
        // The run is not compared, so all runs of the lane in this segment go.
        return m == manga && s == segment && l == lane;
    });
    changed();
}

void HeatTally::eraseHeat(int manga)
{
    // The competitor's entry stays, perhaps without cells, and then yields zeros like an unknown
    // code.
    for (auto& [code, cells] : byCode_) std::erase_if(cells, [&](const auto& e) { return std::get<0>(e.first) == manga; });
    changed();
}

namespace {

// The cells of one competitor in heat `manga` (the map is ordered by heat first).
template <class Map, class F>
void forHeat(const Map& cells, int manga, F&& f)
{
    // Starts at the smallest key the heat can have and stops at the first cell of another heat,
    // which relies on the heat being the key's first part.
    for (auto it = cells.lower_bound({manga, INT32_MIN, INT32_MIN, INT32_MIN}); it != cells.end() && std::get<0>(it->first) == manga;
         ++it)
        f(it->first, it->second);
}

}  // namespace

// True as well for a lane whose cells hold nothing but hand laps, which `laneHighest` alone would
// show as 0.
bool HeatTally::hasLane(int64_t code, int manga, int lane) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return false;
    bool found = false;
    forHeat(it->second, manga, [&](const Key& k, const Cell&) { found = found || std::get<2>(k) == lane; });
    return found;
}

// Takes the maximum over the lane's segments and runs, not their sum: cells reaching 12 and 9 give
// 12.
int64_t HeatTally::laneHighest(int64_t code, int manga, int lane) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return 0;
    int64_t highest = 0;
    forHeat(it->second, manga, [&](const Key& k, const Cell& c) {
        if (std::get<2>(k) == lane) highest = std::max(highest, c.highest);
    });
    return highest;
}

int64_t HeatTally::laneLaps(int64_t code, int manga, int lane) const
{
    // A highest lap of 12 with 2 added and 1 removed gives 13. The result is not held at 0, as
    // `raceLaps` is.
    return laneHighest(code, manga, lane) + handAdded(code, manga, std::nullopt, lane) -
           handRemoved(code, manga, std::nullopt, lane);
}

int64_t HeatTally::laneBest(int64_t code, int manga, int lane) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return 0;
    int64_t best = 0;
    forHeat(it->second, manga, [&](const Key& k, const Cell& c) {
        if (std::get<2>(k) == lane && c.best > 0 && (best == 0 || c.best < best)) best = c.best;
    });
    return best;
}

int64_t HeatTally::laneLast(int64_t code, int manga, int lane) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return 0;
    int64_t last = 0, tick = -1;
    forHeat(it->second, manga, [&](const Key& k, const Cell& c) {
        // The cell with the latest timed pass decides, whichever segment or run it belongs to.
        if (std::get<2>(k) == lane && c.lastTime > 0 && c.lastTimeTick >= tick) {
            last = c.lastTime;
            tick = c.lastTimeTick;
        }
    });
    return last;
}

int64_t HeatTally::laneTimeSum(int64_t code, int manga, int lane) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return 0;
    int64_t sum = 0;
    forHeat(it->second, manga, [&](const Key& k, const Cell& c) {
        if (std::get<2>(k) == lane) sum += c.timeSum;
    });
    return sum;
}

// A segment or lane left out matches all of them, as when `laneLaps` asks for a lane over the
// whole heat.
int64_t HeatTally::handAdded(int64_t code, int manga, std::optional<int> segment, std::optional<int> lane) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return 0;
    int64_t n = 0;
    forHeat(it->second, manga, [&](const Key& k, const Cell& c) {
        if ((!segment || std::get<1>(k) == *segment) && (!lane || std::get<2>(k) == *lane)) n += c.added;
    });
    return n;
}

// Returned as a positive count, which the caller subtracts.
int64_t HeatTally::handRemoved(int64_t code, int manga, std::optional<int> segment, std::optional<int> lane) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return 0;
    int64_t n = 0;
    forHeat(it->second, manga, [&](const Key& k, const Cell& c) {
        if ((!segment || std::get<1>(k) == *segment) && (!lane || std::get<2>(k) == *lane)) n += c.removed;
    });
    return n;
}

// Works in two steps: the first loop gathers the cells by segment and heat and sums up the whole
// race, the second turns the segments into the running figures. An unknown competitor gets the
// default figures.
CompetitorFigures HeatTally::figures(int64_t code, int lastSegment, const PassHeats& pass) const
{
    CompetitorFigures f;
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) return f;
    const auto& cells = it->second;
    const bool repeatedPass = pass.repeated();
    struct SegmentHeat {
        int64_t highest = 0;
        int64_t hand = 0;  // added less removed
        int64_t latest = -1;
    };
    // Per segment 0 .. lastSegment: its heats in order, each with its hand
    // laps there.
    const int segments = std::max(0, lastSegment + 1);
    // Each inner map is ordered by heat number, so its first entry is the competitor's first heat
    // in that segment; the loops below rely on it.
    std::vector<std::map<int, SegmentHeat>> heats(static_cast<size_t>(segments));
    // The whole race: each heat's lanes' highest laps.
    std::map<std::pair<int, int>, int64_t> laneHighest;
    for (const auto& [key, c] : cells) {
        const auto& [manga, segment, lane, run] = key;
        f.added += c.added;
        f.removed += c.removed;
        if (c.best > 0 && (f.raceBest == 0 || c.best < f.raceBest)) f.raceBest = c.best;
        int64_t& top = laneHighest[{manga, lane}];
        top = std::max(top, c.highest);
        // A segment after `lastSegment` has already counted for the race totals above, but stays
        // out of the figures up to the segment.
        if (segment < 0 || segment >= segments) continue;
        SegmentHeat& h = heats[static_cast<size_t>(segment)][manga];
        h.highest = std::max(h.highest, c.highest);
        h.hand += c.added - c.removed;
        h.latest = std::max(h.latest, c.latestTick);
    }
    for (int k = 0; k < segments; ++k) {
        const auto& inSegment = heats[static_cast<size_t>(k)];
        // The segment now: the running pass's heats (his first of them in a
        // first pass), with their hand laps.
        int64_t now = 0;
        bool counted = false;
        for (const auto& [manga, h] : inSegment) {
            if (!pass.holds(manga)) continue;
            // With heats 3 (10 laps, 1 added by hand) and 7 (8 laps) both in the pass, a first
            // pass gives 10 + 1 = 11 and a repeated one 10 + 1 + 8 = 19.
            if (!counted || repeatedPass) now += h.highest;
            counted = true;
            now += h.hand;
        }
        // Overwritten in each round, so the value left is that of `lastSegment`, and 0 when nobody
        // has laps there.
        f.segmentLaps = now;
        if (inSegment.empty()) continue;
        // Up to the segment: the hand laps of every heat, the counter's laps
        // of his first heat (a first pass) or of all of them.
        int64_t handLaps = 0;
        for (const auto& [manga, h] : inSegment) handLaps += h.hand;
        // The latest pass of the heats counted.
        for (const auto& [manga, h] : inSegment) {
            f.lastPass = std::max(f.lastPass, h.latest);
            if (!repeatedPass) break;
        }
        int64_t highest = 0;
        for (const auto& [manga, h] : inSegment) {
            highest += h.highest;
            if (!repeatedPass) break;
        }
        // Adds up over the segments, unlike `segmentLaps`. In a first pass, heat 3 with 10 laps
        // and heat 7 with 8 laps and 2 removed by hand give 10 - 2 = 8.
        f.laps += highest + handLaps;
    }
    // Adds the highest lap of each lane in each heat to the hand laps: lanes at 12 and 9 with 1
    // added and 2 removed give 20. More removals than laps give 0.
    int64_t race = f.added - f.removed;
    for (const auto& [lane, top] : laneHighest) race += top;
    f.raceLaps = std::max<int64_t>(0, race);
    return f;
}

}  // namespace vk
