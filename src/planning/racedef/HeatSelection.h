#pragma once
// The heat plan table ArrayMangas rebuilt from the race file when the
// operator chooses the heat to run: the race plan from table Manga, or the
// timed-heat list from table MangaCrono.
#include <QString>
#include <QVariant>
#include <vector>

namespace vk {

class Table2D;

// A seat of the saved plan (table Manga, in Ordre order).
struct PlanSeat {
    QVariant codi;  // 0 or empty: an empty seat
    QVariant nom;
    QVariant cognoms;
};

// The race plan: S = lanes + additionalSeats rows per heat; column 0 the
// heat, 1 the seat on a real lane ("" on additional seats), 2 to 4 code, name
// and surname ("" for an empty seat). The last heat is completed to S rows
// that carry only the heat number. No seats: an empty table.
void buildPlanLayout(Table2D& table, const std::vector<PlanSeat>& seats, int lanes, int additionalSeats);

// A pilot of the timed heat (table MangaCrono).
struct TimedPilot {
    QVariant ordre;
    QVariant codi;
    QVariant nom;
    QVariant cognoms;
    QVariant temps1;
    QVariant temps2;
    QVariant nvoltes;
};

// The timed-heat list: one row per pilot at row Ordre; column 0 "X" once he
// has laps (else 0), 1 the timed lane on row 0, 2 to 4 code, name and
// surname, 5 and 6 the times as shown, 7 the laps. Pilots whose Ordre lies
// outside the rows are left out; their count is returned.
int buildTimedLayout(Table2D& table, const std::vector<TimedPilot>& pilots, const QString& timedLane);

}  // namespace vk
