#pragma once
// The heat plan's arithmetic, one home for each rule: the seats of a heat,
// the plan row of a seat, and whether a heat has its seats in the plan.
#include <algorithm>
#include <cstdint>

namespace vk {

// The seats of a heat in the plan, the stride of its rows: the lanes and the
// plan's additional seats ("0" entries of the list); a quick race has none.
inline int seatsPerHeat(int lanes, int additionalSeats, bool quick) { return quick ? lanes : lanes + additionalSeats; }

// The heat plan's row of seat `seat` (from 0) of heat `heat` (heat 0 reads
// as heat 1): a heat's rows follow the heat before it by `seatsPerHeat`; a
// race's heats of later passes reuse the plan from its first row, a quick
// race's plan has one pass. -1 for a seat past the plan's `planRows` rows.
inline int heatPlanRow(int heat, int seat, int seatsPerHeat, int planRows, bool quick)
{
    int64_t first = int64_t(heat > 1 ? heat - 1 : 0) * seatsPerHeat;
    if (!quick && planRows > 0) first %= planRows;
    const int64_t row = first + seat;
    return seat >= 0 && row < planRows ? int(row) : -1;
}

// Whether heat `heat` (from 1) has its seats in a plan of `planRows` rows
// run `passes` times (at least once); a quick race's plan runs once.
inline bool heatInPlan(int heat, int seatsPerHeat, int planRows, int passes, bool quick)
{
    if (heat < 1) return false;
    return int64_t(heat) * seatsPerHeat <= int64_t(quick ? 1 : std::max(passes, 1)) * planRows;
}

}  // namespace vk
