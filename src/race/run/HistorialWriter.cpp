/*
 * Appends lap rows to table Historial and queues the ones that could not be written. write() takes
 * the file bound at that moment, empties the queue through flush(), then inserts its own row, so
 * rows enter in the order they were handed over. Rows come into held_ through hold() alone and
 * leave it when written, given up or forgotten. readOnly_ links the two writing paths: a refusal
 * seen by either makes the next flush() check the connection before it tries a queued row.
 */
#include "HistorialWriter.h"

#include "DataControl.h"
#include "Database.h"
#include "DiskSync.h"

#include <algorithm>

namespace vk {

HistorialWriter::HistorialWriter(DataControl* carrera) : carrera_(carrera) {}

const QString& HistorialWriter::insertSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, CambioCarril, Pilot) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    return sql;
}

const QString& HistorialWriter::insertRunSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, CambioCarril, Pilot, Run) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return sql;
}

const QString& HistorialWriter::insertPracticeSql()
{
    static const QString sql =
        QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo) VALUES (?, ?, ?, ?)");
    return sql;
}

const QString& HistorialWriter::insertPracticeRunSql()
{
    static const QString sql =
        QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Run) VALUES (?, ?, ?, ?, ?)");
    return sql;
}

Status HistorialWriter::insert(Database& db, const HistorialRow& row)
{
    // In the log at once, on the disk from the file's own thread right after:
    // the decoder tick never waits for the disk.
    Database::LazyCommits lazy(db);
    if (row.practice) {
        QVariantList values{qlonglong(row.CodiPilot), qlonglong(row.Vuelta), row.Carril, qlonglong(row.Tiempo)};
        // Without a run number the statement does not name column Run, so it also suits a table
        // that lacks the column.
        if (!row.Run) return db.exec(insertPracticeSql(), values);
        values << *row.Run;
        return db.exec(insertPracticeRunSql(), values);
    }
    // The order must match the column list of insertSql(). Run stands last in insertRunSql(), so
    // the same list serves both once the run is appended.
    QVariantList values{qlonglong(row.CodiPilot), qlonglong(row.Vuelta), row.Carril, qlonglong(row.Tiempo),
                        qlonglong(row.tiempototal), row.Manga, row.CambioCarril,
                        row.Pilot ? QVariant(qlonglong(*row.Pilot)) : QVariant()};
    if (!row.Run) return db.exec(insertSql(), values);
    values << *row.Run;
    return db.exec(insertRunSql(), values);
}

void HistorialWriter::hold(const QString& file, const HistorialRow& row)
{
    // One row leaves for the one that enters: with a limit of 3 and laps 1, 2, 3 held, lap 4
    // pushes out lap 1.
    if (held_.size() >= maxHeld_) {
        held_.pop_front();
        ++lost_;
    }
    held_.push_back(Held{file, row});
}

size_t HistorialWriter::heldOf(const QString& file, int manga) const
{
    return size_t(std::count_if(held_.begin(), held_.end(), [&](const Held& h) {
        return !h.row.practice && h.row.Manga == manga && h.file == file;
    }));
}

size_t HistorialWriter::forget(const QString& file, int manga)
{
    const size_t before = held_.size();
    // The condition must stay that of heldOf(), so both speak of the same rows. Practice rows are
    // spared because their Manga is never written and names no heat. Rows let go here do not count
    // in lost_.
    std::erase_if(held_, [&](const Held& h) { return !h.row.practice && h.row.Manga == manga && h.file == file; });
    return before - held_.size();
}

size_t HistorialWriter::forgetRun(const QString& file, int manga, int run)
{
    const size_t before = held_.size();
    std::erase_if(held_, [&](const Held& h) {
        // A row without a run number is an empty optional, equal to no int, so it stays held.
        return !h.row.practice && h.row.Manga == manga && h.row.Run == run && h.file == file;
    });
    return before - held_.size();
}

Status HistorialWriter::flush()
{
    const QString current = carrera_ ? carrera_->DatabaseName() : QString();
    // A row is removed only after its insert succeeded; a failure returns with it still in front,
    // which keeps the order for the next try.
    while (!held_.empty()) {
        const Held& h = held_.front();
        auto db = Database::shared(h.file);
        if (!db.ok() && h.file != current) {
            // The race it belonged to is closed and its file cannot be
            // opened any more: the row can never be written.
            held_.pop_front();
            ++lost_;
            continue;
        }
        // The bound race's own file may open again later, so its rows stay queued.
        if (!db.ok()) return db.status();
        if (readOnly_) {
            if (Status st = (*db)->checkWritable(); !st.ok()) return st;
            readOnly_ = false;
        }
        if (Status st = insert(**db, h.row); !st.ok()) {
            // Assigned on each failure, so a different error, such as a lock, clears the flag.
            readOnly_ = st.error().number == err::ReadOnlyDb;
            return st;
        }
        held_.pop_front();
        ++written_;
    }
    return {};
}

Status HistorialWriter::write(const HistorialRow& row)
{
    if (!carrera_) return Status::fail(err::InvalidProcedure, QStringLiteral("The lap table has no data control"));
    const QString file = carrera_->DatabaseName();
    if (file.trimmed().isEmpty()) return carrera_->openDatabase().status();  // no race file: nothing to hold it for
    // The new row is not tried after a failed flush, or it would land ahead of older ones: with
    // lap 5 stuck, lap 6 queues behind it.
    if (Status st = flush(); !st.ok()) {
        hold(file, row);
        return st;
    }
    auto db = carrera_->openDatabase();
    Status st = db.ok() ? insert(**db, row) : db.status();
    if (!st.ok()) {
        readOnly_ = st.error().number == err::ReadOnlyDb;
        hold(file, row);
        return st;
    }
    ++written_;
    // The laps are in the file; whether the disk has them is known later.
    if (const DiskSync* sync = (*db)->diskSync(); sync && sync->failures() > syncFailuresSeen_) {
        syncFailuresSeen_ = sync->failures();
        return Status::fail(err::DiskIoDb,
                            QStringLiteral("The laps are in the race file '%1' but the disk reported an error "
                                           "while they were being put on it: they may be lost if the machine "
                                           "stops. Check the disk.")
                                .arg(file));
    }
    return {};
}

}  // namespace vk
