#pragma once
// The timed qualifying heat without its windows: a lap on the timed lane
// (lap count, last lap, the two fastest laps, the MangaCrono row, the start
// mark), the heat order that its ranking gives, and the texts of its
// results.
#include "ErrorInfo.h"
#include "EventDecoder.h"
#include "Table2D.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace vk {

class Arvendo;
class Database;
class RaceSession;
class Recordset;
class SheetExport;

namespace timed {

inline const QString kNoTimeText = QStringLiteral("99.99.999");

// The value of a time cell for comparing and storing: the digits of its
// text; an empty cell, 0 or "99.99.999" is no time (9999999), so that a
// pilot whose early passes were lost never ranks on a 0.
int64_t cellTime(const QVariant& cell);
bool isNoTime(const QVariant& cell);

// A lap of the pilot on the timed lane, applied to row 0 of ArrayEntre (the
// timed-heat display), row 0 of ArrayMangas (the timed list), the pilot's
// MangaCrono row and the timed heat's EstadoCarrera row.
class TimedHeatLaps {
public:
    TimedHeatLaps(Arvendo& app, RaceSession& session);

    // TiempoInterface of the 8-lane interface screen of port `port`
    // (models 4 and 64): time, lap, record and the lane 0-7.
    std::function<void(int port, const QString& tiempo, const QString& vuelta, const QString& record, int activar)>
        interfaceTime;
    // The timed heat screen's grid re-reads its table.
    std::function<void()> refreshGrid;
    // A write that failed: reported once per run, the lap goes on.
    std::function<void(const ErrorInfo&)> report;

    // The first phase of a run: the pilot's counters start again.
    void Fase1();
    // A lap frame that passed the lane count filter.
    void lap(const link::LapEvent& e);

private:
    void fail(const Status& st);

    Arvendo& app_;
    RaceSession& session_;
    bool reported_ = false;
};

// One pilot of the timed heat as the ranking reads him.
struct TimedPilot {
    QVariant codi;
    QVariant nom;
    QVariant cognoms;
};
// A row of Manga.
struct SeatRow {
    int64_t ordre = 0;
    int manga = 0;
    QVariant codi;  // 0 for an empty seat
    QVariant nom;   // "0" for an empty seat
    QVariant cognoms;
};
// The heat plan of pilots in ranking order, `seats` a heat: the fastest
// block in the last heat, empty seats at the end of heat 1. Rows in the
// order they are written.
std::vector<SeatRow> heatOrderRows(const std::vector<TimedPilot>& ranked, int seats);

// "Acabar cronometrada" once the confirmation and the last pilot are done:
// the timed heat's EstadoCarrera row "Terminada", missing times 999999,
// Manga rewritten from the ranking. One transaction: all or nothing. Seats
// per heat below 1 are refused (err::InvalidProcedure).
Status finishTimedHeat(Database& db, int seats);

// Time text of a results cell: 3 digits unchanged, 4 to 9 through the
// masks by length, anything else unchanged.
QString resultsTimeText(const QString& digits);
// Time text of the export: "&&.&&&" up to 99999, "&&.&&.&&&" above; a
// stored 0 is "0" and an empty time stays empty.
QString exportTimeText(const QString& digits);

// ArrayCronoR from the ranking query's records (position, Codi, Nom,
// cognoms, temps1, temps2, nvoltes as text).
Status fillResults(Recordset& rs, Table2D& table);
// The export of the results: Castilian headers in row 3, rows from row 4,
// the columns fitted, then the banner in B1.
void exportResults(const Table2D& table, const QString& banner, SheetExport& sheet);
}  // namespace timed

}  // namespace vk
