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
// The record is written by the run (storeHeatRun, through the session's
// journal, after the laps before it), by the heat's launch as it resumes a
// heat (ActiveRun::save) and by a repeated heat (heatRunErased), and read
// back by the heat's launch (readHeatRun), which checks it against the heat plan,
// the laps and Config.CambioCarrilActual before the run restores itself from
// it (ActiveRun::restore). Config.CambioCarrilActual follows the record
// (configLaneSegment) for the lap counter's lane and the team summary; a
// resume never takes it over the record.
//
// Files made before have neither the table HeatRun nor the column
// Historial.Run: ensureHeatRunSchema adds them, once per heat load, and
// their rows stay as they are (a lap row without a run belongs to no run:
// hand corrections and the laps of older programs).
#include "ErrorInfo.h"

#include <QString>

#include <optional>
#include <vector>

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

// Whether the record holds the seats on its segment: a segment running,
// ended (its lane change not made) or aborted.
bool onSegment(const StoredHeatRun& record);

// Config.CambioCarrilActual as the record has it: the running segment plus
// one while a segment runs, -1 otherwise (a segment ended or aborted, or the
// heat at rest after one).
int configLaneSegment(const StoredHeatRun& record);
// The values of Config.CambioCarrilActual that fit `record` in a rotation
// of `limit` segments, as the program leaves them: the record is stored
// before the field, the launch of a team race sets it to -1, the race's
// values to 0, and the operator's abort writes nothing (its segment's value
// stays through the lane change or the repeat that follows).
std::vector<int> configValuesFitting(const StoredHeatRun& record, int limit);
// Whether Config.CambioCarrilActual holding `actual` (none: no number) fits.
bool configFits(const StoredHeatRun& record, int limit, std::optional<int> actual);

// What a heat resumed from its record asks the operator before it goes on.
enum class ResumeQuestion {
    None,
    NextLanes,      // left at the end of a segment: are the pilots on their next lanes already?
    RepeatAborted,  // left with its running segment aborted: is the segment run again?
};
// The question for `record` of a rotation of `limit` segments; the next
// lanes are asked of a heat with laps still without a result only
// (`lapsWithoutResult`).
ResumeQuestion resumeQuestionOf(const StoredHeatRun& record, int limit, bool lapsWithoutResult);

// The table and its columns, added when missing.
Status ensureHeatRunSchema(Database& db);
// The run's state as `run` holds it.
StoredHeatRun heatRunOf(const ActiveRun& run);
Status saveHeatRun(Database& db, const StoredHeatRun& state);
// Heat `manga`'s laps were erased to run it again: its record, when the
// record is that heat's, goes back to the heat before its first segment,
// keeping the run number (nothing when the file has no record).
Status heatRunErased(Database& db, int manga);
// The record `state` saved, with the Config fields that follow it
// (CambioCarrilActual, configLaneSegment; in a race, not a quick race,
// mangaactual too) and, while a segment runs, the heat's start: its
// EstadoCarrera row "Empezada" with Config.mangaactual when the heat has no
// row yet (`heatRowAdded` tells whether it was added). What one step of the
// journal writes, so a start's rows reach the file together or not at all.
Status heatRunStep(Database& db, const StoredHeatRun& state, bool race, bool* heatRowAdded = nullptr);
// The session's race heat run saved in the race file its laps go to
// (nothing without a race run), as a step of the session's journal: after
// the entries still held, whole or not at all.
Status storeHeatRun(RaceSession& session);

// The state as the file holds it: none when the file has never stored one;
// `misfit` names the first field whose value is no whole number (a text, a
// fraction, an empty field), and the state is then not to be believed.
struct ReadHeatRun {
    std::optional<StoredHeatRun> state;
    QString misfit;
    // A state saved before a segment could be stored as running has no word
    // on it (`state->running` false): Config.CambioCarrilActual then says.
    bool runningKnown = true;
};
Result<ReadHeatRun> readHeatRun(Database& db);
// None when the file has never stored one, or holds one that is no state.
Result<std::optional<StoredHeatRun>> loadHeatRun(Database& db);
// What of `stored` does not fit a heat whose rotation has `limit` segments
// and whose laps carry runs up to `lastLapRun`: empty when it all fits. A
// segment goes from -1 (the rotation over) to `limit` (parked before the
// first); a void run is an earlier run of an aborted segment; the laps
// carry no run the state has not begun; a segment running, ended or
// aborted is one of the rotation (0 .. `limit` - 1).
QString heatRunMisfit(const StoredHeatRun& stored, int limit, int lastLapRun);
// The run a lap row of Historial carries as SQL over its column `Run`: a
// whole number whatever type the file keeps it in (an integer, or the
// digits of a text or a blob), 0 for none (NULL, or a value that is no whole
// number: such a row belongs to no run, like a hand correction). Every
// reader and eraser of runs in a race or practice file goes through it.
QString lapRunSql();
// The highest run number the file knows of (the table's and the laps'), 0
// when none. Only whole numbers count as run numbers.
Result<int> lastStoredRun(Database& db);
// The highest run number the laps carry, 0 when none.
Result<int> lastLapRun(Database& db);
// The lap rows whose run is a value but no whole number: how many, and the
// first as the file holds it ("Historial.Run = 'dos'"); none: empty.
struct OddLapRuns {
    int count = 0;
    QString first;
};
Result<OddLapRuns> oddLapRuns(Database& db);
// `odd` for the operator ("Historial.Run = 'dos' (3 vueltas)"), and the note
// that tells it alone, naming `file`, in Castilian or English.
QString oddLapRunsShown(bool english, const OddLapRuns& odd);
QString oddLapRunsNote(bool english, const QString& file, const OddLapRuns& odd);
// Where the laps of run `run` were driven: the heats and the lane segments
// they carry (empty when the run has no laps).
struct RunLaps {
    std::vector<int> heats;
    std::vector<int> segments;
};
Result<RunLaps> lapsOfRun(Database& db, int run);

}  // namespace vk
