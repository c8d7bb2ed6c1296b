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

// The ranking of the timed heat, the one order that the heat order and the
// results window both read: the fastest lap, then the second fastest, and
// equal times in the order in which the pilots ran (the timed list's order,
// Ordre: each pilot goes to the end of the list when his run is over).
inline const QString kRankingOrder = QStringLiteral("ORDER BY MangaCrono.Temps1, MangaCrono.Temps2, MangaCrono.Ordre");
inline const QString kRankingQuery = QStringLiteral("SELECT MangaCrono.* From MangaCrono ") + kRankingOrder;

// The value of a time cell for comparing and storing: the digits of its
// text; an empty cell, 0 or "99.99.999" is no time (laptime::NoTime), so that a
// pilot whose early passes were lost never ranks on a 0.
int64_t cellTime(const QVariant& cell);
bool isNoTime(const QVariant& cell);

// What "Siguiente piloto" did with the pilot on the lane.
enum class NextMove {
    None,       // no pilots
    ToEnd,      // to the end of the list with his results
    BackInLine  // without laps: behind the pilots still waiting to run
};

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

    // The lane row's label ("Carril 3"), as the screen shows it.
    std::function<QString()> laneLabel;
    // The screen follows a change of pilot that the start of a run made
    // (grids, the next-pilot timer).
    std::function<void()> pilotChanged;

    // The first phase of a run: the pilot's counters start again. When the
    // last run's end has not brought the next pilot yet (the screen waits
    // 4 s for that), he comes now, first: a run is always the run of the
    // pilot it starts with, however soon after the last one it starts.
    void Fase1();
    // The end of a run: the next pilot is due.
    void runEnded() { nextPilotDue_ = true; }
    bool nextPilotDue() const { return nextPilotDue_; }
    // Whether the pilot on the lane has begun a run since he came to it.
    bool runBegun() const { return runBegun_; }
    // Whether a pilot's run is on (from its start to its end, as the phases
    // tell): the screen's tools are off and the screen stays meanwhile.
    bool pilotRunning() const { return pilotRunning_; }
    void setPilotRunning(bool on) { pilotRunning_ = on; }
    // A lap frame that passed the lane count filter.
    void lap(const link::LapEvent& e);

    // "Siguiente piloto": the pilot on the lane goes to the end of the list
    // with his results (or back in line, without laps), the next pilot
    // comes to the lane, and the list is stored in MangaCrono with the new
    // pilot's row current. `stored` is the store's result; the tables have
    // moved either way.
    struct NextPilot {
        NextMove move;
        Status stored;
    };
    NextPilot nextPilot();

private:
    void fail(const Status& st);

    Arvendo& app_;
    RaceSession& session_;
    bool reported_ = false;
    bool runBegun_ = false;
    bool nextPilotDue_ = false;
    bool pilotRunning_ = false;
};

// ---- the timed heat screen's tables ---------------------------------------
// The timed list (ArrayMangas, timed layout): column 0 the done mark, 1 the
// lane on row 0, 2 to 4 code, name and surname, 5 and 6 the two fastest laps
// as shown, 7 the laps. The queue (ArrayEntre, timed layout): row 0 the
// pilot on the lane, row 1 blank, rows 2 to N the list rows 1 to N - 1;
// columns 0 the lane label, 1 code, 2 "surname, name", 3 laps, 4 last lap,
// 5 and 6 the fastest laps. Their names: mangas::timed and entre::timed
// (SharedTables.h).

// The queue of a list of N pilots (N + 1 rows; no pilots: one empty row).
// `laneLabel` is the lane row's label ("Carril 3"). A reopened fastest lap
// of 5 or 8 characters gets its leading "0", as the decoder writes it.
void buildQueue(const Table2D& list, Table2D& queue, const QString& laneLabel);

// "Siguiente piloto" on the queue and the list. A pilot with laps goes to
// the end of the list with his results; a pilot without laps goes back in
// line behind the pilots who have not run yet (before the first one with
// laps), or to the end when no one is waiting to run. Either way the next
// pilot comes to the lane. `timedLane` is the list's lane text of row 0.
NextMove nextPilot(Table2D& queue, Table2D& list, const QString& laneLabel, const QString& timedLane);

// Whether "Acabar cronometrada" moves the pilot on the lane as "Siguiente
// piloto" does. It does not when his laps come from an earlier run (he came
// back to the lane once every pilot had run, and has not begun a run since):
// he keeps his place at the head of the list, which then holds the pilots in
// the order in which they ran.
bool finishMovesLanePilot(const Table2D& queue, bool runBegun);

// Stores every list row in its MangaCrono row (found by Codi): Ordre = the
// list row, names, the times as the digits of their texts (empty or no
// number: Null) and the laps; a code without a row is skipped. All rows are
// written in one transaction: a failure leaves every row as it was (the
// records read again) and is returned. Afterwards the pilot on the lane
// (Ordre 0) is the current record.
Status storeTimedList(Recordset& mangaCrono, const Table2D& list);

// The ranking (ArrayClasCrono: position, pilot, fastest lap text, sort key)
// of the queue's pilots by their fastest lap; pilots without one (empty,
// 0) share the key laptime::NoTime and keep the list order, as do equal times.
void buildRanking(const Table2D& queue, Table2D& ranking);

// The screen's clock: two digits up to 60 s, mm:ss up to 3600 s, hh:mm:ss
// above.
QString clockText(int64_t seconds);

// What a phase does to the timed heat screen besides its status text.
struct PhaseEffect {
    enum class Buttons { Keep, Enable, Disable };
    enum class Clock { Keep, Start, Stop };
    Buttons buttons = Buttons::Keep;
    Clock clock = Clock::Keep;
    bool nextPilotTimer = false;  // the 4-second timer to the next pilot
};
PhaseEffect phaseEffect(link::Phase phase);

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
// masks by length with every field of two digits ("04.009", as the other
// windows write a lap), anything else unchanged.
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
