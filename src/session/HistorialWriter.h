#pragma once
// The journal of what a run writes to its race file, in the order the run
// did it: the lap rows of table Historial, and the steps of a race heat that
// write more than a lap (the heat's record HeatRun with the Config fields
// that follow it, the heat's finish and its results in General). One object
// for the program's life, owned by the session (RaceSession::journal()).
//
// A lap row is one prepared INSERT with bound values, each row one
// committed statement (put on the disk from the file's own thread:
// Database::LazyCommits), and nothing of the table read or kept in memory
// (a recordset over Historial holds every row of the race: it is for
// reading, not for writing laps). A step is written whole in one
// transaction, or not at all.
//
// An entry (a row or a step) whose write fails is held and written again,
// in order, before the next entry, so a passing fault (a locked or full
// disk, a file being copied) costs no lap and leaves no record older than
// the laps once it clears. A held entry keeps the file it was meant for,
// also when another race is opened meanwhile (an entry whose race was
// closed and whose file cannot be opened any more is given up and, a lap,
// counted). At most kMaxHeld rows are held; beyond that the oldest are
// given up and counted. A step is held only for a fault of the file or its
// disk (full, failing, read-only, in use): one that fails for another
// reason is given up and its failure returned, so it never stops the laps
// behind it. A file that refused an entry as read-only is looked at again
// before the held entries are tried (Database::checkWritable): once it can
// be written, the connection opened while it could not is opened again and
// takes them. With no race file bound there is nothing to hold an entry
// for: the write fails and the entry is not kept. When the file's thread
// failed to put written rows on the disk, the next write says so (once),
// its row written.
#include "ErrorInfo.h"
#include "NoTime.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vk {

class DataControl;
class Database;
class HeatTally;

struct HistorialRow {
    int64_t CodiPilot = 0;    // pilot code; a team code in a team race
    int64_t Vuelta = 0;       // the device lap number
    int Carril = 0;           // the seat's current lane
    int64_t Tiempo = laptime::NoTime; // lap time number
    int64_t tiempototal = 0;  // tick count of the pass
    int Manga = 0;
    int CambioCarril = 0;
    std::optional<int64_t> Pilot;  // the driver, in a team endurance race only
    // The run of the lap counter that drove the lap (HeatStage::run): an
    // erase of a void run takes its rows by this number. A practice lap's:
    // the practice screen's turn.
    std::optional<int> Run;
    // A practice lap: only CodiPilot, Vuelta, Carril, Tiempo and Run are
    // written.
    bool practice = false;

    bool operator==(const HistorialRow&) const = default;
};

// One step of a race heat that writes more than a lap, whole or not at all.
// `write` runs inside the step's transaction on the race file's connection;
// it holds the values of the step as the run made it (never a reference to
// the run, which may have moved on, or ended, when a held step is written).
struct JournalStep {
    QString what;   // what it writes, for the tests ("HeatRun", "finish", "General")
    int manga = 0;  // the heat whose rows it writes
    std::function<Status(Database&)> write;
    // What the step does to the counts of the lap rows (a tally built from
    // the file folds it while the step still waits: the file takes it
    // later). None for a step that writes no lap row.
    std::function<void(HeatTally&)> fold;
    // A step that writes what is derived from the laps and the plan (the
    // team summary), which every refresh writes again: written on its own,
    // its commit goes to the disk from the file's own thread, as a lap's
    // does; held, it keeps its place in order but is not counted among the
    // writes that wait (heldSteps), and alone it refuses no start.
    bool derived = false;
};

// What became of a step handed to writeStep.
enum class StepFate {
    Written,  // in the file
    Held,     // waits, in order, for the file to take it
    GivenUp,  // failed for a reason other than the file or its disk: never written
};

class HistorialWriter {
public:
    static constexpr size_t kMaxHeld = 100000;
    // Held entries written in one transaction at most, once the file takes
    // them.
    static constexpr size_t kFlushBatch = 500;

    // Rows go to the file that `carrera` (the session's data control over
    // Historial) is bound to at the time of each write.
    explicit HistorialWriter(DataControl* carrera);

    // Writes the held rows, then `row`. The first failure is returned and
    // `row` is held with the rows after it.
    Status write(const HistorialRow& row);
    // Writes the held entries, then `step` in one transaction. The first
    // failure is returned; `step` is held with the entries after it when it
    // is a fault of the file or its disk.
    Status writeStep(JournalStep step);
    // The same, telling what became of `step` (the status returned may be an
    // earlier entry's failure while `step` itself was written).
    Status writeStep(JournalStep step, StepFate& fate);
    // Writes the held entries.
    Status flush();

    // The lap rows held (the steps held are not counted).
    size_t held() const { return held_.size() - heldSteps_; }
    // The steps held, the derived ones apart.
    size_t heldSteps() const { return heldSteps_ - heldDerived_; }
    // Whether a lap row or a step that is not derived waits.
    bool waitingBeyondDerived() const { return held_.size() > heldDerived_; }
    // Whether anything waits: rows or steps.
    bool waiting() const { return !held_.empty(); }
    // The file the first entry waiting is meant for ("" when none waits).
    QString waitingFile() const { return held_.empty() ? QString() : held_.front().file; }
    // The file the next entry is meant for ("" with no race file bound).
    QString currentFile() const;
    // The held race rows meant for the file `file`, in order (a heat's
    // tally built from the file folds them: the file takes them later).
    std::vector<HistorialRow> heldRows(const QString& file) const;
    // How many rows are held at most (kMaxHeld unless set lower).
    size_t maxHeld() const { return maxHeld_; }
    void setMaxHeld(size_t n) { maxHeld_ = n; }
    // The held race rows of heat `manga` meant for the file `file`.
    size_t heldOf(const QString& file, int manga) const;
    // The held steps of heat `manga` meant for the file `file`.
    size_t heldStepsOf(const QString& file, int manga) const;
    // Those rows, and the steps of that heat, are let go: their heat was
    // erased from the file, and written later they would count in the heat
    // run again. Returns how many rows.
    size_t forget(const QString& file, int manga);
    // The held race rows meant for the file `file` that `which` names are
    // let go (the steps stay): an erase held or written after them takes
    // them from the file anyway. Returns how many.
    size_t forgetRows(const QString& file, const std::function<bool(const HistorialRow&)>& which);
    // The entries held for the file `file`, in order: each race row to
    // `row`, each step to `step` (a heat's tally built from the file folds
    // them: the file takes them later).
    void forEachHeld(const QString& file, const std::function<void(const HistorialRow&)>& row,
                     const std::function<void(const JournalStep&)>& step) const;
    uint64_t written() const { return written_; }
    uint64_t lost() const { return lost_; }
    // Steps written, and held steps given up (their file could not be
    // opened any more, or they failed for a reason other than the disk).
    uint64_t stepsWritten() const { return stepsWritten_; }
    uint64_t stepsLost() const { return stepsLost_; }
    // Whether `e` is a fault a step waits out: of the file or of its disk.
    static bool passingFault(const ErrorInfo& e);

    // Called when an entry is held (the held entries' retry starts then).
    void setOnHeld(std::function<void()> f) { onHeld_ = std::move(f); }

    // The statement, for tests and the benchmark.
    static const QString& insertSql();
    static const QString& insertPracticeSql();
    static const QString& insertPracticeRunSql();
    static const QString& insertRunSql();

private:
    struct Held {
        QString file;
        HistorialRow row;
        std::shared_ptr<const JournalStep> step;  // a step, not a row
    };
    Status insert(Database& db, const HistorialRow& row);
    Status writeEntry(Database& db, const Held& h);
    void hold(const QString& file, const HistorialRow& row);
    void pop();
    // The steps held counted again.
    void countSteps();

    QPointer<DataControl> carrera_;
    std::deque<Held> held_;
    bool readOnly_ = false;  // the last write was refused as read-only
    uint64_t syncFailuresSeen_ = 0;
    uint64_t written_ = 0;
    uint64_t lost_ = 0;
    uint64_t stepsWritten_ = 0;
    uint64_t stepsLost_ = 0;
    size_t heldSteps_ = 0;    // every step held
    size_t heldDerived_ = 0;  // the derived steps among them
    size_t maxHeld_ = kMaxHeld;
    std::function<void()> onHeld_;
};

}  // namespace vk
