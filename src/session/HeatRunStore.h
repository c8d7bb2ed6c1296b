#pragma once
// What decides where the next lap of a race heat goes, kept in the race
// file beside its laps: the heat and lane segment, the number of the run
// in progress (each start of the lap counter begins a new run, and every
// lap row carries its run in Historial.Run), whether the last segment ended
// or was aborted and which run is void, and whether a lane change is still
// due. Written at each phase and command of the heat, before any lap that
// follows it; read back when the heat is launched again after a kill or an
// exit.
//
// Files made before have neither the table HeatRun nor the column
// Historial.Run: ensureHeatRunSchema adds them, their rows stay as they are
// (a lap row without a run belongs to no run: hand corrections and the laps
// of older programs).
#include "ErrorInfo.h"

#include <QString>

#include <optional>

namespace vk {

class ActiveRun;
class Database;
class RaceSession;

struct StoredHeatRun {
    int manga = 0;           // the heat
    int segment = 0;         // CambioCarrilEnCurso
    int run = 0;             // the run in progress or last run
    int voidRun = 0;         // the aborted run whose laps are void, 0 when none
    bool aborted = false;    // the last segment was aborted (not ended)
    bool ended = false;      // the last segment ended and its lane change has not been made
    bool running = false;    // a segment was running (its run neither ended nor aborted)
    bool operator==(const StoredHeatRun&) const = default;
};

// The table and its columns, added when missing.
Status ensureHeatRunSchema(Database& db);
// The run's state as `run` holds it.
StoredHeatRun heatRunOf(const ActiveRun& run);
Status saveHeatRun(Database& db, const StoredHeatRun& state);
// The session's race heat run saved in the race file its laps go to
// (nothing without a race run).
Status storeHeatRun(RaceSession& session);

// The state as the file holds it: none when the file has never stored one;
// `misfit` names the first field whose value is no whole number (a text, a
// fraction, an empty field), and the state is then not to be believed.
struct ReadHeatRun {
    std::optional<StoredHeatRun> state;
    QString misfit;
};
Result<ReadHeatRun> readHeatRun(Database& db);
// None when the file has never stored one, or holds one that is no state.
Result<std::optional<StoredHeatRun>> loadHeatRun(Database& db);
// What of `stored` does not fit a heat whose rotation has `limit` segments
// and whose laps carry runs up to `lastLapRun`: empty when it all fits. A
// segment goes from -1 (the rotation over) to `limit` (parked before the
// first); a void run is an earlier run of an aborted segment; the laps
// carry no run the state has not begun.
QString heatRunMisfit(const StoredHeatRun& stored, int limit, int lastLapRun);
// The highest run number the file knows of (the table's and the laps'), 0
// when none. Only whole numbers count as run numbers.
Result<int> lastStoredRun(Database& db);
// The highest run number the laps carry, 0 when none.
Result<int> lastLapRun(Database& db);

}  // namespace vk
