#pragma once
// Loading a heat of the running race (or quick race) into the race screen:
// `CargaManga`. It decides the heat's additional seats, adapts the race's
// lane-change list to the heat, has the screen laid out (`PreparaTrue`),
// restores from `Historial` what the heat has already recorded, and ends
// with the classification of lane segment 0 (`CarregaGen`, reached through
// a seam set by whoever wires the windows).
#include "ErrorInfo.h"
#include "Table2D.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

class Arvendo;
class Database;
class RaceScreenModel;
class RaceSession;
class RaceTables;

// Additional seats of heat `manga`: all of them with groupings, none in a
// quick race, else `additional` less the empty seats at the end of the heat.
int heatAdditionalSeats(const Table2D& plan, int manga, int lanes, int additional, bool quick, bool groupings);
// `list` (read by readLaneOrder) with its last additional seat removed
// `count` times, in its stored form; unchanged once none is left.
QString dropAdditionalEntries(const QString& list, int count);
// `list` with its additional seats numbered as lanes lanes + 1, lanes + 2,
// ... (the first `additional` of them), in its stored form.
QString numberAdditionalEntries(const QString& list, int lanes, int additional);

// What Historial records for one pilot on one lane of the heat.
struct LaneRecord {
    qint64 pilot = 0;
    int lane = 0;
    qint64 highestLap = 0;         // highest lap number (corrections count 0 or less)
    std::optional<qint64> best;    // best real lap time; none when the lane has no timed lap
    qint64 timeSum = 0;            // sum of the real lap times
    std::optional<qint64> lastTime;  // time of the lane's last lap with a time
};
struct HeatRecords {
    std::vector<LaneRecord> lanes;               // in the order the first query returns them
    QHash<QPair<qint64, int>, int> added;        // laps added by hand, by pilot and lane
    QHash<QPair<qint64, int>, int> removed;      // laps removed by hand, by pilot and lane
};

// Restores the records into the working tables for the seats whose codes
// are `seatCodes` (one per seat shown). A seat's carried laps are those of
// the lanes other than its current one; its total laps, the total-laps
// text, the lap-time sum and the time key cover every lane.
void restoreHeatLaps(RaceTables& t, const QStringList& seatCodes, int lanes, const HeatRecords& records,
                     const QString& totalWord);
// The laps each seat's pilot had added and removed by hand on the lane the
// seat is on now (`records`' added and removed), into the seat's correction
// cells: the lap counter's next lap on that lane counts them, as it counts
// those made since the heat was loaded. Run after the heat is loaded and
// after its seats are put back on a stored segment.
void markLaneCorrections(RaceTables& t, const QStringList& seatCodes, const HeatRecords& records);
// The laps added and removed by hand in heat `manga`, by pilot and lane
// (the records' added and removed; no lanes).
Result<HeatRecords> readHandLaps(Database& db, int manga);
// Writes each seat's best lap, with its lane, into the grid's third row of
// the seat's block: "(03) 12.345"; ties keep the lower lane.
void showBestLaps(RaceTables& t, int seats, int lanes);

// The lane segment heat `manga` was in when it was left, as its laps were
// stamped: -1 once the rotation had ended, else the last segment with a
// lap; none when the heat has no lap.
Result<std::optional<int>> storedLaneSegment(Database& db, int manga);

// Where a heat with stored laps goes on when it is opened again. `last` is
// the segment storedLaneSegment gives, `actual` the race's
// Config.CambioCarrilActual as the run before left it (the running segment
// plus one while a segment runs, -1 once a segment has ended, 0 at rest),
// `limit` the segments of one rotation. The heat goes on in `segment`; when
// the run before stopped after the end of a segment that is not the
// rotation's last, the pilots may already have moved to their next lanes:
// `next` is that segment, and the operator says which holds.
struct HeatResume {
    int segment = 0;
    std::optional<int> next;
    bool operator==(const HeatResume&) const = default;
};
HeatResume heatResume(int last, int actual, int limit);

// Config.CambioCarrilActual of the race file open in `session`, 0 when it
// cannot be read or is empty, none when it holds no whole number: read at a
// start before anything sets it back.
std::optional<int> storedActualSegment(RaceSession& session);
// Config.mangaactual of the race file open in `session` (the heat last
// started), 0 when it cannot be read.
int storedCurrentHeat(RaceSession& session);
// Puts heat `manga`, when it has stored laps, back in the lane segment it
// was left in (heatResume, with `actual` from storedActualSegment), asking
// the operator when it was left between two segments and has no result
// yet; `restore` moves the seats to a segment other than the first. When
// the operator keeps the pilots on the ended segment's lanes, its lane
// change is still to come: the run's stage makes the next start of the lap
// counter make it, and the run is stored so.
//
// Left with a running segment aborted (the race file's HeatRun names its
// void run), the operator is asked whether the segment is repeated: yes puts
// the seats back on its lanes and `eraseAbortedRun` erases the void run's
// laps (true when it did; else the counter's next start erases them); no
// keeps them and the heat goes on in the next segment (or at the
// rotation's end). Left while a segment ran, the heat goes on in it: the
// laps that come belong to the run it was left in, and a start of the
// counter that runs the segment again makes that run void. The state
// settled is stored.
//
// What the race file holds of the heat's state is checked first: a state
// that does not fit the plan and the laps (a segment outside the rotation,
// a run the laps have gone past, a text where a number belongs) is told to
// the operator, with the race file's name, and the heat goes on from what
// its laps show.
Status resumeStoredSegment(Arvendo& app, RaceSession& session, int manga, std::optional<int> actual,
                           const std::function<void(int)>& restore,
                           const std::function<bool(int voidRun)>& eraseAbortedRun = {});

// The three grouped queries over Historial for heat `manga`; the laps' query
// takes the no-time value twice as its parameters.
QString heatLapsQuery(int manga);
QString heatAddedQuery(int manga);
QString heatRemovedQuery(int manga);
// The lap counter's timed laps of heat `manga` in the order they came (the
// last of a pilot on a lane is the lane's last lap); it takes the no-time
// value as its parameter.
QString heatLastPassQuery(int manga);

class HeatLoader {
public:
    // CarregaGen of the race screen with the lane segment.
    using Classification = std::function<void(int cambioCarril)>;
    // The workspace's words the heat caption and totals use.
    struct Words {
        QString manga;         // message 1: " Manga " / " Heat "
        QString totalVueltas;  // message 93: "Total vueltas:" / "Total laps:"
    };

    HeatLoader(Arvendo& app, RaceSession& session, RaceScreenModel& screen, Words words);
    void setClassification(Classification fn) { classification_ = std::move(fn); }
    // The words in the language switched to during the run.
    void setWords(Words words) { words_ = std::move(words); }

    // Loads heat `Manga` into the screen named `Formulario` (only
    // "frmCarreraVPT" loads anything). Problems are reported to the operator
    // here; the result tells the caller whether the heat is on the screen.
    Status CargaManga(const QString& Formulario, int Manga);

private:
    Result<HeatRecords> readRecords(const QString& path, int manga);

    Arvendo& app_;
    RaceSession& session_;
    RaceScreenModel& screen_;
    Words words_;
    Classification classification_;
};

}  // namespace vk
