#pragma once
// The running heat's working tables on the race screen: the display table
// `ArrayEntre` (three rows per seat, a column per lane), the heat ranking
// `ArrayClas` (one row per seat) and the lane grid `GEntre`, which shows
// ArrayEntre(r, c) at row r + 1, column c. Every writer (heat loading, lap
// decoding, lane changes, corrections) goes through these helpers so that
// the table and the grid stay in step.
//
// Seat k owns ArrayEntre rows 3k (position, name, carried laps, laps per
// lane), 3k + 1 (laps added by hand, total-laps text, lap-time sum, best lap
// per lane) and 3k + 2 (laps removed by hand, -, current lane, last lap per
// lane). Lane n is column n + 2. The names of those rows and columns, and of
// ArrayClas's, are entre::race and clas (SharedTables.h).
#include "LaneGrid.h"
#include "SharedTables.h"
#include "Table2D.h"

namespace vk {

class RaceTables {
public:
    RaceTables(Table2D& arrayEntre, Table2D& arrayClas) : entre_(arrayEntre), clas_(arrayClas) {}

    static int seatRow(int seat) { return entre::race::seatRow(seat); }
    static int laneColumn(int lane) { return entre::race::laneColumn(lane); }
    static int gridRow(int tableRow) { return tableRow + 1; }

    // Empty tables for `lanes` lanes and `additional` additional seats:
    // ArrayEntre 3S x (lanes + 3), ArrayClas S x 5.
    void reset(int lanes, int additional);
    int lanes() const { return lanes_; }
    int seats() const { return seats_; }

    // The seat on lane `lane` (ArrayClas in lane order), -1 when none.
    int seatOnLane(int lane) const;
    // The seat's current lane (ArrayEntre(3k + 2, 2)).
    int laneOfSeat(int seat) const
    {
        return int(entre_.number(seatRow(seat) + entre::race::LastRow, entre::race::CurrentLane));
    }
    // The column of the seat's current lane.
    int currentLaneColumn(int seat) const { return laneColumn(laneOfSeat(seat)); }

    // Writes ArrayEntre(r, c) and shows it in the grid.
    void setEntre(int r, int c, const QVariant& v);
    // Shows ArrayEntre(r, c) in the grid as it stands.
    void mirror(int r, int c);

    Table2D& ArrayEntre() { return entre_; }
    Table2D& ArrayClas() { return clas_; }
    const Table2D& ArrayEntre() const { return entre_; }
    const Table2D& ArrayClas() const { return clas_; }
    LaneGrid GEntre;

    // The total-laps text of a seat (ArrayEntre(3k + 1, 1)): the word
    // ("Total vueltas:" / "Total laps:"), 18 blanks and the total.
    static QString totalLapsText(const QString& word, qint64 total)
    {
        return word + QString(18, QLatin1Char(' ')) + QString::number(total);
    }

    // Sorts ArrayClas by one column, ascending, as whole numbers.
    void sortClasBy(int column);

    // The seat's best lap of the heat in the grid (row 3k + 3, column 1), as
    // its lanes' best laps now stand: "(03) 05.123", the fastest lane, the
    // lower one on a tie; empty when no lane of the seat has a time.
    void showSeatBest(int seat);

private:
    Table2D& entre_;
    Table2D& clas_;
    int lanes_ = 0;
    int seats_ = 0;
};

}  // namespace vk
