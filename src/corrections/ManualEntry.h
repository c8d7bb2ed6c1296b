#pragma once
// A lane's result of the current lane segment typed by hand: the total laps
// N, optionally the fastest lap's time T and its number F. The lane's rows
// of the heat and segment in Historial are replaced by one or two manual
// rows that make the lane show N laps and, with T, the best lap T: one step
// of the lap rows' one writer (LapRowWriter), written or held in order, and
// folded into the race's tally either way. Without widgets: the window
// frmModMan hands the typed cells.
#include "ErrorInfo.h"
#include "LapRowWriter.h"
#include "NoTime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

class Database;
class Table2D;

namespace corrections {

// The time cell as typed, normalised: points read as separators of the
// typed fields ("1.2" is 1.200, "12.34" 12.340, "1.23.4" 1.23.400), at most
// the last 7 digits, laid out as "&&.&&.&&&", "&&.&&&" or "&&&".
QString normaliseManualTime(const QString& typed);

// One lane's entries as typed (columns 0 to 3 of ArrayModMan).
struct ManualLane {
    QString lane;
    QString total;    // N
    QString time;     // T
    QString fastLap;  // F
};

struct ManualRow {
    int64_t Vuelta = 0;
    int64_t Tiempo = laptime::NoTime;
    bool operator==(const ManualRow&) const = default;
};

// The rows of one lane, by the cases: N "0" none; T with F empty or F = N:
// (N, T); T with F < N: (F, T) then (N, no time); no T: (N, no time). None
// when the entries are not valid: N or F not a whole number (".", "..",
// "1.5"), F above N with a time, or a time that reads no number.
std::optional<std::vector<ManualRow>> manualRows(const ManualLane& entry);

struct ManualEntryContext {
    LapRowWriter* rows = nullptr;  // the race file's lap rows and the race's tally
    const Table2D* arrayMangas = nullptr;
    const Table2D* arrayClas = nullptr;  // row L - 1: the seat on lane L
    int seatsPerHeat = 0;
    int heat = 0;     // MangaEnCurso
    int segment = 0;  // CambioCarrilEnCurso
    // The run of the lap counter whose laps the new rows go with; none: no
    // run has driven the segment yet.
    std::optional<int> run;
    // The segments of the heat's rotation (0: the index is taken as it is).
    // At the rotation's rest the seats stay on the lanes of a segment: -1,
    // after the last lane change, is the last segment; `segments`, reached
    // going back from the first, is the first.
    int segments = 0;
    // A team race: the team's driver at the wheel now (0 for none). The
    // rows then carry the driver of the segment (segmentDriver).
    std::function<int64_t(int64_t team)> teamDriver;
};

// The segment whose result the lanes show at lane-change index `index`, and
// the rest index whose rows, stamped while the seats stayed there, belong to
// it too.
struct ShownSegment {
    int segment = 0;
    std::optional<int> rest;
    bool operator==(const ShownSegment&) const = default;
};
ShownSegment shownSegment(int index, int segments);

struct ManualEntryResult {
    bool applied = false;
    // The heat moved past the box meanwhile: nothing was written (the
    // operator was told).
    bool refused = false;
    int invalidLane = 0;  // the first lane whose entries are not valid
    int lanesChanged = 0;
    Status status;
    // Applied with the rows held: the race file's disk refused them, and
    // they wait in order for it (`written` says why, to be told once).
    bool held = false;
    // The journal's word on the rows when they were kept: the fault that
    // holds them, or an earlier entry's failure (ok: none).
    Status written;
    // The competitors whose rows changed (their codes as the tally keys them).
    std::vector<int64_t> competitors;
};

// Every lane with a total is checked first; one that is not valid refuses
// the whole entry and nothing changes. Then, in one step (one transaction),
// each such lane whose seat holds an entrant has its rows of the heat and
// of the segment it shows (with those stamped with the rest index) deleted
// and its new rows written under that segment; the tally folds the same.
ManualEntryResult applyManualEntry(const std::vector<ManualLane>& lanes, const ManualEntryContext& ctx);

}  // namespace corrections
}  // namespace vk
