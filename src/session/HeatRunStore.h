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
    bool operator==(const StoredHeatRun&) const = default;
};

// The table and the column, added when missing.
Status ensureHeatRunSchema(Database& db);
// The run's state as `run` holds it.
StoredHeatRun heatRunOf(const ActiveRun& run);
Status saveHeatRun(Database& db, const StoredHeatRun& state);
// The session's race heat run saved in the race file its laps go to
// (nothing without a race run).
Status storeHeatRun(RaceSession& session);
// None when the file has never stored one.
Result<std::optional<StoredHeatRun>> loadHeatRun(Database& db);
// The highest run number the file knows of (the table's and the laps'), 0
// when none.
Result<int> lastStoredRun(Database& db);

}  // namespace vk
