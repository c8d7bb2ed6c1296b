/*
 * Turns the tally's counts into cells of the display table, the lane grid, the heat ranking and
 * the general classification. showHeatCounts runs showSeatCounts seat by seat; each block is
 * recomputed whole, not added to, but takes the seat's current lane from the table, so that cell
 * must be set beforehand. For the standings, standingsSegment and runningPass bound what
 * runningFigures asks of the tally, and showCompetitorFigures writes such figures into a row, from
 * which summarySegmentLaps reads the segment's laps back.
 */
#include "TallyViews.h"

#include "LaneChange.h"
#include "NoTime.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <algorithm>
#include <cstdint>

namespace vk {

void showSeatCounts(RaceTables& t, const HeatTally& tally, int seat, int64_t code, const HeatShown& heat, bool timeKey)
{
    Table2D& entre = t.ArrayEntre();
    const int k = RaceTables::seatRow(seat);
    const int lapsRow = k + entre::race::LapsRow;
    const int bestRow = k + entre::race::BestRow;
    const int lastRow = k + entre::race::LastRow;
    if (lastRow >= entre.rowCount()) return;
    const int current = t.laneOfSeat(seat);
    int64_t total = 0, currentLaps = 0, timeSum = 0;
    bool any = false;
    for (int n = 1; n <= heat.lanes; ++n) {
        const int c = RaceTables::laneColumn(n);
        if (c >= entre.columnCount()) break;
        const bool driven = code != 0 && tally.hasLane(code, heat.manga, n);
        const int64_t laps = driven ? tally.laneLaps(code, heat.manga, n) : 0;
        const QString best = driven ? tallyTimeText(tally.laneBest(code, heat.manga, n)) : QString();
        const QString last = driven ? tallyTimeText(tally.laneLast(code, heat.manga, n)) : QString();
        // A lane without a tally entry is emptied rather than set to 0, which also clears what an
        // earlier state left there.
        t.setEntre(lapsRow, c, driven ? QVariant(qlonglong(laps)) : QVariant());
        t.setEntre(bestRow, c, best.isEmpty() ? QVariant() : QVariant(best));
        t.setEntre(lastRow, c, last.isEmpty() ? QVariant() : QVariant(last));
        if (!driven) continue;
        any = true;
        total += laps;
        timeSum += tally.laneTimeSum(code, heat.manga, n);
        if (n == current) currentLaps = laps;
    }
    // Carried laps are those of the other lanes: with 10, 12 and 7 laps and the seat now on the
    // lane with 7, the total is 29 and 22 are carried. On an additional seat no lane matches, so
    // the whole total is carried.
    t.setEntre(lapsRow, entre::race::Carried, qlonglong(total - currentLaps));
    t.setEntre(bestRow, entre::race::TotalText, any ? RaceTables::totalLapsText(heat.totalWord, total) : QString());
    t.setEntre(bestRow, entre::race::TimeSum, qlonglong(timeSum));
    // The hand corrections of the seat's lane in the running segment (the
    // printed table shows them), and the marks of the heat's in the grid:
    // "+n" the laps added, "-n" those removed.
    const bool realLane = current >= 1 && current <= heat.lanes;
    const int64_t added = realLane && code != 0 ? tally.handAdded(code, heat.manga, heat.segment, current) : 0;
    const int64_t removed = realLane && code != 0 ? tally.handRemoved(code, heat.manga, heat.segment, current) : 0;
    // Written to the table without mirroring, because the same grid cells hold the marks of the
    // whole heat, set below. Laps removed are stored negative, 2 as -2.
    if (added != 0) entre.set(bestRow, entre::race::Added, qlonglong(added));
    else entre.setEmpty(bestRow, entre::race::Added);
    if (removed != 0) entre.set(lastRow, entre::race::Removed, qlonglong(-removed));
    else entre.setEmpty(lastRow, entre::race::Removed);
    const int64_t heatAdded = code != 0 ? tally.handAdded(code, heat.manga) : 0;
    const int64_t heatRemoved = code != 0 ? tally.handRemoved(code, heat.manga) : 0;
    t.GEntre.setText(RaceTables::gridRow(bestRow), entre::race::Added,
                     heatAdded > 0 ? QStringLiteral("+%1").arg(heatAdded) : QString());
    t.GEntre.setText(RaceTables::gridRow(lastRow), entre::race::Removed,
                     heatRemoved > 0 ? QStringLiteral("-%1").arg(heatRemoved) : QString());
    t.showSeatBest(seat);
    // The heat ranking's row of the seat.
    Table2D& clas = t.ArrayClas();
    // Looked up by seat number, since sorting the ranking moves its rows.
    const int row = clas.find(0, clas::Seat, seat, Table2D::Compare::Long);
    if (row < 0) return;
    clas.set(row, clas::Laps, qlonglong(total));
    clas.set(row, clas::SegmentLaps, qlonglong(currentLaps));
    if (timeKey) clas.set(row, clas::TimeKey, qlonglong(timeSum));
}

void showHeatCounts(RaceTables& t, const HeatTally& tally, const QStringList& seatCodes, const HeatShown& heat, bool timeKey)
{
    for (int k = 0; k < t.seats(); ++k) {
        bool numeric = false;
        // Seats beyond the list and codes that are not numbers become 0, so their blocks are still
        // redrawn, as empty seats.
        const int64_t code = k < seatCodes.size() ? seatCodes.at(k).trimmed().toLongLong(&numeric) : 0;
        showSeatCounts(t, tally, k, numeric ? code : 0, heat, timeKey);
    }
}

void showCompetitorFigures(Table2D& g, int r, const CompetitorFigures& f)
{
    g.set(r, gen::Laps, qint64(f.laps));
    g.set(r, gen::LapsBase, qint64(f.laps));
    g.set(r, gen::SegmentLaps, qint64(f.segmentLaps));
    // Without a last pass the cell keeps its earlier value.
    if (f.lastPass > 0) g.set(r, gen::LastPass, qint64(f.lastPass));
    g.set(r, gen::RaceLaps, qint64(f.raceLaps));
    g.set(r, gen::RaceLapsBase, qint64(f.raceLaps));
    g.set(r, gen::RaceBest, qint64(f.raceBest > 0 ? f.raceBest : laptime::NoTime));
    // The fast lap is his fastest of the race, on whatever lane and heat.
    g.set(r, gen::BestLap, tallyTimeText(f.raceBest));
    g.set(r, gen::Added, qint64(f.added));
    g.set(r, gen::Removed, qint64(f.removed));
}

int32_t summarySegmentLaps(const Table2D& g, int r)
{
    // Clamped while still 64 bits wide, so a huge count stops at INT32_MAX instead of wrapping in
    // the cast.
    return int32_t(std::clamp<int64_t>(g.number(r, gen::SegmentLaps), 0, INT32_MAX));
}

PassHeats runningPass(const ActiveRun& run, int planRows)
{
    if (run.NumRepeticiones() < 2) return {};
    const int planSeats = seatsPerHeat(run.NumCarriles(), run.definition().additionalSeats, run.quick());
    if (planSeats <= 0 || planRows <= 0) return {};
    // The heats of one pass: the plan's seats, a heat begun counting whole,
    // as the heat-plan rows fold back.
    const int perPass = (planRows + planSeats - 1) / planSeats;
    // Heats count from 1: with 4 per pass, heat 6 gives (6 - 1) / 4 = 1, hence heats 5 to 8. A
    // heat number of 0 falls in the first pass.
    const int pass = std::max(0, run.MangaEnCurso() - 1) / perPass;
    return PassHeats{pass * perPass + 1, (pass + 1) * perPass};
}

CompetitorFigures runningFigures(const HeatTally& tally, const ActiveRun& run, int planRows, int64_t code)
{
    return tally.figures(code, standingsSegment(run), runningPass(run, planRows));
}

int standingsSegment(const ActiveRun& run)
{
    const int index = run.CambioCarrilEnCurso();
    const int limit = LaneRotationIndex::limitOf(run);
    // With a limit of 4, index 2 stays 2, while 4 and -1 both give 3, the last segment. Without a
    // positive limit the index passes unchanged, even a negative one.
    if (limit <= 0) return index;
    if (index < 0) return limit - 1;
    return std::min(index, limit - 1);
}

}  // namespace vk
