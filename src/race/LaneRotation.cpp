/*
 * Turns a heat's lane order into next-lane and previous-lane tables, and separately seats the heat
 * on its starting lanes. PreparaCambioCarril reads the list, cuts it into groups when groupings
 * are on, and has Chain link each group into a ring, its last entry leading back to its first.
 * AsignaCarriles uses none of those tables: it works on RaceTables alone, painting the grid in
 * layers where later colours replace earlier ones, and sorts ArrayClas at the end.
 */
#include "LaneRotation.h"
#include "HeatSeats.h"

#include "LaneList.h"
#include "RaceTables.h"

#include <cmath>

namespace vk {

namespace {

struct Chain {
    LaneRotation& r;
    int limit;  // lanes + additional
    // Shared by the build calls of one rotation, so the groups together, not each alone, are held
    // to `limit` entries.
    int c = 0;  // entries taken, over every group

    // With limit 3, entries 1, 3, 2 give CarrilSiguiente[1] = 3, [3] = 2 and [2] = 1;
    // CarrilAnterior holds the same ring backwards.
    void build(const std::vector<int>& entries)
    {
        int previous = 0, first = 0;
        for (int v : entries) {
            if (v <= 0 || v > limit)
                continue;  // an additional seat left as 0, or no lane of the heat
            if (first == 0) {
                first = previous = v;
            } else if (c < limit) {
                r.CarrilSiguiente[previous] = uint8_t(v);
                r.CarrilAnterior[v] = uint8_t(previous);
                previous = v;
            }
            ++c;
        }
        // Closes the ring. A lone entry becomes its own next and previous lane; with no usable
        // entry the tables stay as they were.
        if (first != 0) {
            r.CarrilSiguiente[previous] = uint8_t(first);
            r.CarrilAnterior[first] = uint8_t(previous);
        }
    }
};

}  // namespace

Result<LaneRotation> PreparaCambioCarril(const RotationInput& in)
{
    const int limit = seatsPerHeat(in.lanes, in.additional, false);
    // Lane numbers are stored as uint8_t, so a limit above 255 would wrap.
    if (in.lanes < 0 || in.additional < 0 || limit > 255)
        return ErrorInfo{err::Overflow, QStringLiteral("lanes and additional seats above 255")};
    LaneRotation r;
    // One element more than the limit lets a lane number be the index; 0 is no lane and marks an
    // entry without a link.
    r.CarrilSiguiente.assign(size_t(limit) + 1, 0);
    r.CarrilAnterior.assign(size_t(limit) + 1, 0);
    Chain chain{r, limit};
    const std::vector<int> entries = readLaneOrder(in.txtCambioCarril);
    if (in.groupings) {
        bool ok = false;
        const double groups = in.txtAgrup.trimmed().toDouble(&ok);
        if (!ok || groups < 1)
            return ErrorInfo{err::InvalidProcedure, QStringLiteral("number of groupings '%1'").arg(in.txtAgrup)};
        // Entries per group: 8 seats in 2 groupings give 4, so a list 1 to 8 makes the rings 1-4
        // and 5-8.
        const int g = int(std::nearbyint(double(limit) / groups));  // half to even
        QString t;
        int m = 1;
        std::vector<std::vector<int>> groupEntries;
        std::vector<int> current;
        for (int v : entries) {
            t += QString::number(v) + QLatin1Char(',');
            current.push_back(v);
            // Only a full group is stored; entries left over after the last full one enter neither
            // cmbAgrup nor a ring.
            if (m == g) {
                r.cmbAgrup << t;
                groupEntries.push_back(current);
                current.clear();
                t.clear();
                m = 1;
            } else {
                ++m;
            }
        }
        // Without a race list the tables stay all 0, while cmbAgrup still carries the groups.
        if (!in.OrdenCambioCarril.isEmpty())
            for (const auto& ge : groupEntries)
                chain.build(ge);
        return r;
    }
    if (!in.OrdenCambioCarril.isEmpty())
        chain.build(entries);
    return r;
}

void AsignaCarriles(RaceTables& t, int lanes, int adicionalsManga, int adicionalsPantalla)
{
    LaneGrid& g = t.GEntre;
    const int lastRow = g.rows() - 1;
    const int lastCol = g.columns() - 1;
    // Clears the colours and bold of an earlier assignment from the lane columns before the seats
    // are painted.
    for (int r = RaceTables::gridRow(0); r <= lastRow; ++r)
        for (int c = entre::race::FirstLane; c <= lastCol; ++c) {
            GridCell& cell = g.cell(r, c);
            cell.back = rgb::White;
            cell.fore = rgb::Black;
            cell.bold = false;
        }
    if (adicionalsPantalla == 1 || adicionalsPantalla == 2) {
        const int blocks = adicionalsPantalla;
        // The blocks for additional seats are the bottom rows: with three rows per seat, a last
        // row of 24 and one block, rows 22 to 24 turn grey.
        for (int r = lastRow - entre::race::RowsPerSeat * blocks + 1; r <= lastRow; ++r)
            for (int c = entre::race::Carried; c <= lastCol; ++c) {
                GridCell& cell = g.cell(r, c);
                cell.back = rgb::LightGrey;
                cell.hAlign = GridCell::HAlign::Center;
                cell.vAlign = GridCell::VAlign::Top;
            }
        for (int b = 0; b < blocks; ++b) {
            const int first = lastRow - entre::race::RowsPerSeat * (b + 1) + 1;
            g.cell(first, entre::race::Position).back = rgb::Yellow;
            g.cell(first, entre::race::Name).back = rgb::Yellow;
        }
    }
    for (int i = 1; i <= lanes + adicionalsManga; ++i) {
        const int k = i - 1;
        // The seat's rows in the grid.
        const int r = RaceTables::gridRow(RaceTables::seatRow(k) + entre::race::LapsRow);
        const int bestRow = RaceTables::gridRow(RaceTables::seatRow(k) + entre::race::BestRow);
        const int lastLapRow = RaceTables::gridRow(RaceTables::seatRow(k) + entre::race::LastRow);
        t.ArrayClas().set(k, clas::Lane, i);
        t.setEntre(RaceTables::seatRow(k) + entre::race::LastRow, entre::race::CurrentLane, i);
        if (i <= lanes) {
            const int c = RaceTables::laneColumn(i);
            // A lane without a column in the grid is still given to its seat above; only the paint
            // is left out.
            if (c <= lastCol) {
                g.cell(r, entre::race::Position).bold = true;
                for (int column = 0; column <= lastCol; ++column)
                    g.cell(r, column).back = rgb::Yellow;
                g.cell(r, c).bold = true;
                GridCell& best = g.cell(bestRow, c);
                best.back = rgb::Blue;
                best.fore = rgb::White;
                best.bold = true;
                GridCell& last = g.cell(lastLapRow, c);
                last.back = rgb::Green;
                last.bold = true;
            }
        } else {
            // Seats numbered above `lanes` wait: their block turns grey and has no lane cells to
            // highlight.
            for (int rr = r; rr <= lastLapRow; ++rr)
                for (int c = entre::race::Carried; c <= lastCol; ++c)
                    g.cell(rr, c).back = rgb::LightGrey;
            g.cell(r, entre::race::Position).back = rgb::Yellow;
            g.cell(r, entre::race::Name).back = rgb::Yellow;
        }
    }
    t.sortClasBy(clas::Lane);
}

}  // namespace vk
