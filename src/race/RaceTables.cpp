/*
 * Sizes the heat's tables and writes the grid beside them. setEntre stores a cell and then has
 * mirror copy the table's own text across, while showSeatBest derives a text from the seat's
 * best-lap cells and puts it in the grid alone.
 */
#include "RaceTables.h"
#include "HeatSeats.h"

#include "LapTime.h"

namespace vk {

void RaceTables::reset(int lanes, int additional)
{
    lanes_ = lanes;
    seats_ = seatsPerHeat(lanes, additional, false);
    // The row just past the last seat serves as the row count: 6 seats give 18.
    entre_.resize(entre::race::seatRow(seats_), entre::race::columns(lanes));
    clas_.resize(seats_, clas::Columns);
}

int RaceTables::seatOnLane(int lane) const
{
    if (lane < 1 || lane > clas_.rowCount())
        return -1;
    return int(clas_.number(lane - 1, clas::Seat));
}

void RaceTables::setEntre(int r, int c, const QVariant& v)
{
    entre_.set(r, c, v);
    mirror(r, c);
}

void RaceTables::mirror(int r, int c) { GEntre.setText(gridRow(r), c, entre_.text(r, c)); }


void RaceTables::showSeatBest(int seat)
{
    const int bestRow = seatRow(seat) + entre::race::BestRow;
    QString shown;
    int64_t best = 0;
    for (int lane = 1; lane <= lanes_; ++lane) {
        const QString t = entre_.text(bestRow, laneColumn(lane));
        const std::optional<int64_t> v = t.isEmpty() ? std::nullopt : laptime::value(t);
        // An equal time on a later lane is refused, so the lower lane stays; an empty `shown`
        // means no best yet.
        if (!v || *v <= 0 || *v >= laptime::NoTime || (!shown.isEmpty() && *v >= best)) continue;
        best = *v;
        shown = QStringLiteral("(%1) ").arg(lane, 2, 10, QLatin1Char('0')) + t;
    }
    GEntre.setText(gridRow(seatRow(seat) + entre::race::LastRow), entre::race::SeatBest, shown);
}

void RaceTables::sortClasBy(int column) { clas_.sort({{column, Table2D::Order::Ascending, Table2D::Compare::Long}}); }

}  // namespace vk
