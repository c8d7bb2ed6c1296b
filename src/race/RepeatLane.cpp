#include "RepeatLane.h"

#include "HeatTally.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TallyViews.h"

#include <algorithm>
#include <vector>

namespace vk {

HandWrite repeatLaneRows(LapRowWriter& rows, RaceTables& t, const HeatTally& tally, const Table2D& plan,
                         const RepeatLaneInput& in)
{
    const Table2D& entre = t.ArrayEntre();
    // The seats whose lanes are erased, and every seat's code.
    std::vector<ErasedLane> lanes;
    std::vector<int64_t> codes(size_t(std::max(in.perHeat, 0)), 0);
    for (int s = 0; s < in.perHeat; ++s) {
        const int r = heatPlanRow(in.manga, s, in.perHeat, plan.rowCount(), in.quick);
        const int lastRow = RaceTables::seatRow(s) + entre::race::LastRow;
        if (lastRow >= entre.rowCount()) continue;  // trailing seats the heat does not show
        const QString code = r >= 0 ? plan.text(r, mangas::seat::Codi).trimmed() : QString();
        bool numeric = false;
        const qlonglong pilot = code.toLongLong(&numeric);
        codes[size_t(s)] = numeric ? pilot : 0;
        const int lane = t.laneOfSeat(s);
        // A pilot waiting on an additional seat, and an empty seat, keep
        // everything.
        if (!code.isEmpty() && numeric && lane >= 1 && lane <= in.lanes) lanes.push_back(ErasedLane{pilot, lane});
    }
    HandWrite erased;
    erased.fate = StepFate::Written;
    if (!lanes.empty()) erased = rows.eraseLanes(in.manga, std::move(lanes), in.run);
    // The lanes' cells as the tally counts them now: nothing after a kept
    // erase, as before the lane's first lap.
    const HeatShown shown{in.manga, in.lanes, in.segment, in.totalWord};
    for (int s = 0; s < in.perHeat; ++s) {
        const int lastRow = RaceTables::seatRow(s) + entre::race::LastRow;
        if (lastRow >= entre.rowCount()) continue;
        showSeatCounts(t, tally, s, codes[size_t(s)], shown);
    }
    return erased;
}

}  // namespace vk
