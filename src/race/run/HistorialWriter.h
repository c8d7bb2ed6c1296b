#pragma once
// Writes the lap rows of table Historial of the open race file: one
// prepared INSERT with bound values, each row one committed statement (put
// on the disk from the file's own thread: Database::LazyCommits), and
// nothing of the table read or kept in memory (a recordset over Historial
// holds every row of the race: it is for reading, not for writing laps).
//
// A row whose write fails is held and written again, in order, before the
// next row, so a passing fault (a locked or full disk, a file being copied)
// costs no lap once it clears. A held row keeps the file it was meant for,
// also when another race is opened meanwhile (a row whose race was closed
// and whose file cannot be opened any more is given up and counted). At
// most kMaxHeld rows are held; beyond that the oldest are given up and
// counted. A file that refused a row as read-only is looked at again before
// the held rows are tried (Database::checkWritable): once it can be written,
// the connection opened while it could not is opened again and takes them.
// With no race file bound there is nothing to hold a row for: the
// write fails and the row is not kept. When the file's thread failed to put
// written rows on the disk, the next write says so (once), its row written.
#include "ErrorInfo.h"
#include "NoTime.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>

namespace vk {

class DataControl;
class Database;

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

class HistorialWriter {
public:
    static constexpr size_t kMaxHeld = 100000;

    // Rows go to the file that `carrera` (the session's data control over
    // Historial) is bound to at the time of each write.
    explicit HistorialWriter(DataControl* carrera);

    // Writes the held rows, then `row`. The first failure is returned and
    // `row` is held with the rows after it.
    Status write(const HistorialRow& row);
    // Writes the held rows.
    Status flush();

    size_t held() const { return held_.size(); }
    // How many rows are held at most (kMaxHeld unless set lower).
    size_t maxHeld() const { return maxHeld_; }
    void setMaxHeld(size_t n) { maxHeld_ = n; }
    // The held race rows of heat `manga` meant for the file `file`.
    size_t heldOf(const QString& file, int manga) const;
    // Those rows are let go: their heat was erased from the file, and
    // written later they would count in the heat run again. Returns how many.
    size_t forget(const QString& file, int manga);
    // The held rows of run `run` of heat `manga` meant for the file `file`
    // are let go: the run was aborted and its rows erased from the file
    // (void laps, which written later would sit beside its rerun's).
    size_t forgetRun(const QString& file, int manga, int run);
    uint64_t written() const { return written_; }
    uint64_t lost() const { return lost_; }

    // The statement, for tests and the benchmark.
    static const QString& insertSql();
    static const QString& insertPracticeSql();
    static const QString& insertPracticeRunSql();
    static const QString& insertRunSql();

private:
    struct Held {
        QString file;
        HistorialRow row;
    };
    Status insert(Database& db, const HistorialRow& row);
    void hold(const QString& file, const HistorialRow& row);

    QPointer<DataControl> carrera_;
    std::deque<Held> held_;
    bool readOnly_ = false;  // the last write was refused as read-only
    uint64_t syncFailuresSeen_ = 0;
    uint64_t written_ = 0;
    uint64_t lost_ = 0;
    size_t maxHeld_ = kMaxHeld;
};

}  // namespace vk
