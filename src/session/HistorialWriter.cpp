/*
 * Puts lap rows and heat steps into the race file and queues in memory what the file would not
 * take. write() and writeStep() both call flush() first, which empties the queue from the front,
 * and write their own entry directly only when nothing waits any more; otherwise it joins the
 * back, so entries reach the file in the order they were handed in. heldSteps_ and heldDerived_
 * mirror the queue's content and have to change together with it. readOnly_ carries a refusal over
 * to the next flush, which then checks the file before trying it.
 */
#include "HistorialWriter.h"

#include "DataControl.h"
#include "Database.h"
#include "DiskSync.h"

#include <algorithm>
#include <optional>

namespace vk {

HistorialWriter::HistorialWriter(DataControl* carrera) : carrera_(carrera) {}

const QString& HistorialWriter::insertSql()
{
    // Built at the first call and shared afterwards. The column order has to match the order in
    // which insert() lists its values.
    static const QString sql = QStringLiteral(
        "INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, CambioCarril, Pilot) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    return sql;
}

const QString& HistorialWriter::insertRunSql()
{
    // Run stands last so that insert() can append it to the values of the shorter statement.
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
        // int64_t is long on some platforms, for which QVariant has no constructor of its own,
        // hence the casts to qlonglong.
        QVariantList values{qlonglong(row.CodiPilot), qlonglong(row.Vuelta), row.Carril, qlonglong(row.Tiempo)};
        if (!row.Run) return db.exec(insertPracticeSql(), values);
        values << *row.Run;
        return db.exec(insertPracticeRunSql(), values);
    }
    // An absent Pilot goes in as an invalid QVariant, not as 0, so that it cannot be taken for a
    // pilot code.
    QVariantList values{qlonglong(row.CodiPilot), qlonglong(row.Vuelta), row.Carril, qlonglong(row.Tiempo),
                        qlonglong(row.tiempototal), row.Manga, row.CambioCarril,
                        row.Pilot ? QVariant(qlonglong(*row.Pilot)) : QVariant()};
    if (!row.Run) return db.exec(insertSql(), values);
    values << *row.Run;
    return db.exec(insertRunSql(), values);
}

// Asked about steps only: flush() stops the batch on such a fault and writeStep() holds the step,
// while other failures give the step up. A lap row is held whatever its failure was.
bool HistorialWriter::passingFault(const ErrorInfo& e)
{
    switch (e.number) {
    case err::DiskFullDb:
    case err::DiskIoDb:
    case err::ReadOnlyDb:
    case err::FileInUse:
    case dberr::TableLocked: return true;
    default: return false;
    }
}

// The queue must not be empty. The counters are settled before pop_front() because `step` refers
// into the entry that goes.
void HistorialWriter::pop()
{
    if (const auto& step = held_.front().step) {
        --heldSteps_;
        if (step->derived) --heldDerived_;
    }
    held_.pop_front();
}

// Counts from scratch, for a caller that removed entries from anywhere in the queue, where pop()'s
// one-by-one bookkeeping does not apply.
void HistorialWriter::countSteps()
{
    heldSteps_ = size_t(std::count_if(held_.begin(), held_.end(), [](const Held& h) { return h.step != nullptr; }));
    heldDerived_ =
        size_t(std::count_if(held_.begin(), held_.end(), [](const Held& h) { return h.step && h.step->derived; }));
}

void HistorialWriter::hold(const QString& file, const HistorialRow& row)
{
    // Only rows count towards the limit. With a limit of 3 and the queue row A, step S, rows B and
    // C, a new row D pushes out A and leaves S, B, C, D.
    if (held() >= maxHeld_) {
        // The oldest row is given up; the steps stay in their place.
        const auto oldest = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return !h.step; });
        // With a limit of 0 there may be no row to find, and erasing end() is undefined.
        if (oldest != held_.end()) {
            held_.erase(oldest);
            ++lost_;
        }
    }
    held_.push_back(Held{file, row, nullptr});
    if (onHeld_) onHeld_();
}

std::vector<HistorialRow> HistorialWriter::heldRows(const QString& file) const
{
    std::vector<HistorialRow> rows;
    for (const Held& h : held_)
        if (!h.step && !h.row.practice && h.file == file) rows.push_back(h.row);
    return rows;
}

size_t HistorialWriter::heldOf(const QString& file, int manga) const
{
    // A held step carries a default row whose Manga is 0, so without the test on `step` it would
    // count as a lap of heat 0.
    return size_t(std::count_if(held_.begin(), held_.end(), [&](const Held& h) {
        return !h.step && !h.row.practice && h.row.Manga == manga && h.file == file;
    }));
}

size_t HistorialWriter::heldStepsOf(const QString& file, int manga) const
{
    return size_t(std::count_if(held_.begin(), held_.end(),
                                [&](const Held& h) {
                                    return h.step && !h.step->derived && h.step->manga == manga && h.file == file;
                                }));
}

size_t HistorialWriter::forget(const QString& file, int manga)
{
    const size_t before = held();
    std::erase_if(held_, [&](const Held& h) {
        if (h.file != file) return false;
        // Derived steps of the heat go too, although heldStepsOf() does not count them.
        if (h.step) return h.step->manga == manga;
        return !h.row.practice && h.row.Manga == manga;
    });
    // Has to come before held() is read again, which subtracts heldSteps_ from the queue's size.
    // From 3 rows and 2 steps, dropping 2 rows and 1 step leaves 2 entries; recounted, held() is 1
    // and 2 is returned, while the stale count would give 3.
    countSteps();
    return before - held();
}

QString HistorialWriter::currentFile() const { return carrera_ ? carrera_->DatabaseName() : QString(); }

size_t HistorialWriter::forgetRows(const QString& file, const std::function<bool(const HistorialRow&)>& which)
{
    const size_t before = held_.size();
    // No step is removed, so the step counters stay right and the change in size is the number of
    // rows. `which` is asked last, about race rows of this file only.
    std::erase_if(held_, [&](const Held& h) { return !h.step && !h.row.practice && h.file == file && which(h.row); });
    return before - held_.size();
}

void HistorialWriter::forEachHeld(const QString& file, const std::function<void(const HistorialRow&)>& row,
                                  const std::function<void(const JournalStep&)>& step) const
{
    // The callbacks must not write, hold or forget entries: that would change the deque under this
    // loop. An empty callback skips its kind of entry.
    for (const Held& h : held_) {
        if (h.file != file) continue;
        if (h.step) {
            if (step) step(*h.step);
        } else if (!h.row.practice && row) {
            row(h.row);
        }
    }
}

Status HistorialWriter::writeEntry(Database& db, const Held& h)
{
    if (!h.step) return insert(db, h.row);
    // Declared outside the transaction so that it is still alive when a derived step commits.
    // Other steps commit without it.
    std::optional<Database::LazyCommits> lazy;
    if (h.step->derived) lazy.emplace(db);
    return db.transaction([&] { return h.step->write ? h.step->write(db) : Status(); });
}

// A failed status does not tell whether entries still wait: a step given up is reported with the
// queue empty, a fault of the file with the queue kept. Callers therefore test waiting()
// afterwards.
Status HistorialWriter::flush()
{
    const QString current = carrera_ ? carrera_->DatabaseName() : QString();
    // A step that failed for a reason other than the file or its disk was
    // given up: its failure is told, and the entries behind it go on.
    Status givenUp;
    while (!held_.empty()) {
        const Held& h = held_.front();
        auto db = Database::shared(h.file);
        if (!db.ok() && h.file != current) {
            // The race it belonged to is closed and its file cannot be
            // opened any more: the entry can never be written.
            ++(h.step ? stepsLost_ : lost_);
            pop();
            continue;
        }
        // The open race's file may come back, so its entries stay, and those behind them wait as
        // well to keep the order.
        if (!db.ok()) return db.status();
        if (readOnly_) {
            // readOnly_ stays set when the check fails, so the next flush checks again before it
            // writes.
            if (Status st = (*db)->checkWritable(); !st.ok()) return st;
            readOnly_ = false;
        }
        // The entries that wait together for one file go in transactions of
        // kFlushBatch entries at most: one trip to the disk for each, not
        // one an entry. A step is kept whole inside it by a savepoint; one
        // that fails for a reason other than the file or its disk is undone
        // alone and given up.
        size_t n = 0, rows = 0, steps = 0, lostSteps = 0;
        Status stepFailure;
        const QString file = h.file;
        Database& d = **db;
        const Status st = d.transaction([&]() -> Status {
            // 1200 entries for one file go as 500, 500 and 200. Entries for files A, A, B, A make
            // three batches, since order counts for more than batch size.
            for (; n < held_.size() && n < kFlushBatch && held_[n].file == file; ++n) {
                const Held& e = held_[n];
                if (!e.step) {
                    // Any failure of a row ends the batch, and its entries all stay queued.
                    if (Status s = insert(d, e.row); !s.ok()) return s;
                    ++rows;
                    continue;
                }
                if (Status s = d.exec(QStringLiteral("SAVEPOINT journal_step")); !s.ok()) return s;
                Status s = e.step->write ? e.step->write(d) : Status();
                if (!s.ok() && passingFault(s.error())) return s;
                if (!s.ok()) {
                    // ROLLBACK TO undoes the step's writes but leaves the savepoint open, so the
                    // RELEASE below is needed on this path too; without it the next step would
                    // nest inside this one.
                    if (Status r = d.exec(QStringLiteral("ROLLBACK TO journal_step")); !r.ok()) return r;
                    ++lostSteps;
                    if (stepFailure.ok()) stepFailure = s;
                } else {
                    ++steps;
                }
                if (Status r = d.exec(QStringLiteral("RELEASE journal_step")); !r.ok()) return r;
            }
            return {};
        });
        if (!st.ok()) {
            readOnly_ = st.error().number == err::ReadOnlyDb;
            return st;
        }
        // Entries leave the queue only once their transaction has succeeded. n also covers the
        // steps given up: 4 rows and 1 failed step pop 5 entries and add 4 to written_ and 1 to
        // stepsLost_. `h` is no longer valid after this.
        for (size_t i = 0; i < n; ++i) pop();
        written_ += rows;
        stepsWritten_ += steps;
        stepsLost_ += lostSteps;
        if (givenUp.ok()) givenUp = stepFailure;
    }
    return givenUp;
}

Status HistorialWriter::write(const HistorialRow& row)
{
    if (!carrera_) return Status::fail(err::InvalidProcedure, QStringLiteral("The lap table has no data control"));
    const QString file = carrera_->DatabaseName();
    if (file.trimmed().isEmpty()) return carrera_->openDatabase().status();  // no race file: nothing to hold it for
    const Status flushed = flush();
    // Tests the queue, not `flushed`: after a step was given up the status is a failure but
    // nothing waits, and the row can be written now.
    if (waiting()) {
        hold(file, row);
        return flushed;
    }
    auto db = carrera_->openDatabase();
    Status st = db.ok() ? insert(**db, row) : db.status();
    if (!st.ok()) {
        // From here on a failed status does not mean the lap is missing: it is held or already in
        // the file, and a caller that wrote it again would store it twice.
        readOnly_ = st.error().number == err::ReadOnlyDb;
        hold(file, row);
        return st;
    }
    ++written_;
    if (!flushed.ok()) return flushed;
    // The laps are in the file; whether the disk has them is known later.
    if (const DiskSync* sync = (*db)->diskSync(); sync && sync->failures() > syncFailuresSeen_) {
        // Remembers the count so that each rise is told once: with 2 seen and 3 now, this write
        // reports and the next is silent until the count reaches 4.
        syncFailuresSeen_ = sync->failures();
        return Status::fail(err::DiskIoDb,
                            QStringLiteral("The laps are in the race file '%1' but the disk reported an error "
                                           "while they were being put on it: they may be lost if the machine "
                                           "stops. Check the disk.")
                                .arg(file));
    }
    return {};
}

Status HistorialWriter::writeStep(JournalStep step)
{
    StepFate fate = StepFate::GivenUp;
    return writeStep(std::move(step), fate);
}

Status HistorialWriter::writeStep(JournalStep step, StepFate& fate)
{
    fate = StepFate::GivenUp;
    if (!carrera_) return Status::fail(err::InvalidProcedure, QStringLiteral("The lap table has no data control"));
    const QString file = carrera_->DatabaseName();
    if (file.trimmed().isEmpty()) return carrera_->openDatabase().status();  // no race file: nothing to hold it for
    // Shared and const, so the entry tried now and the one queued after a failure are the same
    // step, not copies of its function.
    auto entry = std::make_shared<const JournalStep>(std::move(step));
    const auto holdStep = [&] {
        // Unlike hold(), no limit applies here. The two counters are raised just as pop() lowers
        // them.
        held_.push_back(Held{file, HistorialRow{}, entry});
        ++heldSteps_;
        if (entry->derived) ++heldDerived_;
        fate = StepFate::Held;
        if (onHeld_) onHeld_();
    };
    // A derived step behind entries that wait takes its place behind them:
    // the hold's retry writes them, not every refresh of the summary.
    if (entry->derived && waiting()) {
        holdStep();
        return {};
    }
    const Status flushed = flush();
    if (waiting()) {
        holdStep();
        return flushed;
    }
    auto db = carrera_->openDatabase();
    // A file that cannot be opened holds the step whatever the error; passingFault() is asked only
    // about a write that was tried.
    if (!db.ok()) {
        holdStep();
        return db.status();
    }
    const Held now{file, HistorialRow{}, entry};
    if (Status st = writeEntry(**db, now); !st.ok()) {
        readOnly_ = st.error().number == err::ReadOnlyDb;
        if (passingFault(st.error()))
            holdStep();
        else
            ++stepsLost_;
        return st;
    }
    ++stepsWritten_;
    fate = StepFate::Written;
    // May be the failure of an earlier step that flush() gave up, while this one is written;
    // `fate` tells them apart.
    return flushed;
}

}  // namespace vk
