/*
 * Turns saved seats and timed pilots into the grid used for choosing a heat. Both builders clear
 * the grid first and leave it empty when there is no input. The race plan is filled in sequence,
 * so the order of the seats passed in decides heat and lane, while the timed list puts each pilot
 * on the row his own Ordre names.
 */
#include "HeatSelection.h"
#include "HeatSeats.h"

#include "LapTime.h"
#include "SharedTables.h"
#include "Table2D.h"

namespace vk {

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Compares the text form, so a numeric 0 and the string "0" both mean an empty seat.
bool emptySeat(const QVariant& codi) { return codi.isNull() || !codi.isValid() || codi.toString() == QLatin1String("0"); }

}  // namespace

void buildPlanLayout(Table2D& table, const std::vector<PlanSeat>& seats, int lanes, int additionalSeats)
{
    table.clear();
    const int perHeat = seatsPerHeat(lanes, additionalSeats, false);
    if (seats.empty() || perHeat <= 0) return;
    // Rounds up so that a part-filled heat still counts. With 10 seats at 4 per heat, (10 + 3) / 4
    // gives 3 heats and 12 rows, the last two holding only the heat number.
    const int heats = int((seats.size() + perHeat - 1) / perHeat);
    table.resize(heats * perHeat, mangas::race::Columns);
    size_t next = 0;
    for (int h = 1; h <= heats; ++h) {
        for (int j = 1; j <= perHeat; ++j) {
            const int row = (h - 1) * perHeat + j - 1;
            table.set(row, mangas::race::Heat, h);
            if (next >= seats.size()) continue;
            const PlanSeat& s = seats[next++];
            // Positions beyond the lanes are additional seats and get no lane number: with 4 lanes
            // and 1 additional seat, position 5 stays blank.
            if (j <= lanes) table.set(row, mangas::race::Lane, QString::number(j));
            const bool empty = emptySeat(s.codi);
            table.set(row, mangas::race::Codi, empty ? QString() : textOf(s.codi));
            table.set(row, mangas::race::Nom, empty ? QString() : textOf(s.nom));
            table.set(row, mangas::race::Cognoms, empty ? QString() : textOf(s.cognoms));
        }
    }
}

int buildTimedLayout(Table2D& table, const std::vector<TimedPilot>& pilots, const QString& timedLane)
{
    table.clear();
    if (pilots.empty()) return 0;
    const int rows = int(pilots.size());
    table.resize(rows, mangas::timed::Columns);
    int skipped = 0;
    for (const TimedPilot& p : pilots) {
        bool ok = false;
        const int row = p.ordre.toInt(&ok);
        // Ordre counts from 0, so 3 pilots may use rows 0 to 2. A gap in the numbering pushes
        // someone out: with 0, 1 and 3, the last is skipped and counted. Two pilots with the same
        // Ordre land on one row, and the later one overwrites the earlier.
        if (!ok || row < 0 || row >= rows) {
            ++skipped;
            continue;
        }
        table.set(row, mangas::timed::Done, p.nvoltes.toLongLong() > 0 ? QVariant(QStringLiteral("X")) : QVariant(0));
        if (row == mangas::timed::OnLaneRow) table.set(row, mangas::timed::TimedLane, timedLane);
        table.set(row, mangas::timed::Codi, textOf(p.codi));
        table.set(row, mangas::timed::Nom, textOf(p.nom));
        table.set(row, mangas::timed::Cognoms, textOf(p.cognoms));
        table.set(row, mangas::timed::Time1, laptime::formatOrEmpty(p.temps1));
        table.set(row, mangas::timed::Time2, laptime::formatOrEmpty(p.temps2));
        table.set(row, mangas::timed::Laps, textOf(p.nvoltes));
    }
    return skipped;
}

}  // namespace vk
