#pragma once
// Laps added to or removed from a lane by hand during a heat: the manual
// Historial rows (Vuelta 0 added, -1 removed, no time), one step of the
// lap rows' one writer (LapRowWriter: written, or held in order while the
// disk refuses it, and folded into the race's tally either way); then what
// shows the tally: the race screen's working tables and lane grid (the
// seat's lap count on its lane, its total, the "+n" / "-n" marks), the
// competitor's standings row and, in a race that is not a quick race, the
// team summary. Without widgets: the box frmMasMenos hands the typed lane
// and count.
#include "ErrorInfo.h"
#include "HeatTally.h"
#include "LapRowWriter.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace vk {

class Database;
class RaceTables;
class Table2D;
class TeamSummary;

namespace corrections {

struct LapCorrectionContext {
    RaceTables* tables = nullptr;
    HeatTally* tally = nullptr;       // the race's counts
    Table2D* arrayMangas = nullptr;
    Table2D* arrayGeneral = nullptr;
    LapRowWriter* rows = nullptr;     // the race file's lap rows, and `tally`
    TeamSummary* summary = nullptr;   // unset while a quick race runs
    int numCarriles = 0;              // NumCarriles: the lanes that can be typed
    int seatsPerHeat = 0;             // lanes + additional seats of the plan
    bool quick = false;               // a quick race: its plan has one pass
    int heat = 0;                     // MangaEnCurso
    int segment = 0;                  // CambioCarrilEnCurso
    // The run of the lap counter whose laps the rows go with (an erase of
    // that run takes them too); none: no run has driven the segment yet.
    std::optional<int> run;
    QString totalWord;                // "Total vueltas:" / "Total laps:"
    // The heat's running segment as the lane grid shows it, and what the
    // standings count: segments 0 to `standingsSegment`, every heat of a
    // segment in a repeated pass; the heats of the running pass.
    int runningSegment = 0;
    int standingsSegment = 0;
    PassHeats pass;
    // The seats on the lanes as the box was typed (ArrayClas in lane order):
    // the rows are written for the seat on the typed lane then, under
    // `segment`. Unset: the seats as they are.
    const Table2D* typedClas = nullptr;
    // A team race: the team's driver at the wheel now (0 for none). The
    // rows then carry the driver of the segment (segmentDriver).
    std::function<int64_t(int64_t team)> teamDriver;
};

// Who drove `team`'s car in lane segment `segment` (and `rest`, the rest
// index whose rows belong to it) of heat `heat`: the driver of the team's
// latest lap of it, so the later one where a driver change split it; a
// segment without a driven lap yet is the current driver's, `current`.
Result<int64_t> segmentDriver(Database& db, int64_t team, int heat, int segment, std::optional<int> rest,
                              int64_t current);

enum class LapCorrectionOutcome {
    Done,          // rows written, tables changed
    BadLane,       // the lane box holds no number (message 14)
    NoSuchLane,    // below 1 or above the race's lanes (message 15)
    EmptySeat,     // nobody on that lane's seat: nothing changes
    NothingToRemove,  // the seat has no race lap left to remove (as the tally counts)
    Failed,        // the rows could not be written, nor held: nothing changes
    Refused,       // the heat moved past the box meanwhile (the operator was told): nothing changes
};

struct LapCorrectionResult {
    LapCorrectionOutcome outcome = LapCorrectionOutcome::Done;
    int laps = 0;   // laps added or removed
    int asked = 0;  // laps the operator asked for (fewer are removed at the floor)
    int seat = -1;
    Status status;  // a failure of the rows or of the summary
    // Done with the rows held: the race file's disk refused them, and they
    // wait in order for it (`written` says why, to be told once).
    bool held = false;
    // The journal's word on the rows when they were kept: the fault that
    // holds them, or an earlier entry's failure (ok: none).
    Status written;
};

// `add`: the box's caption "++++++++++" (else "----------"). The count box
// empty or 0 means one lap. Laps are removed only down to a race total of
// 0, as the tally counts it. The rows are one step (one transaction) of the
// lap rows' writer, written or held before any table changes.
LapCorrectionResult applyLapCorrection(const QString& laneText, const QString& countText, bool add,
                                       const LapCorrectionContext& ctx);

}  // namespace corrections
}  // namespace vk
