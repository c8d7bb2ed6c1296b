/*
 * Builds each hand change as a journal step with two halves: `write` changes the database and
 * `fold` makes the same change in the tally. Both halves capture their data by value, since a held
 * step runs after the call has returned. The private write() hands the step to the journal and
 * folds it only if it was kept, so a change given up leaves the tally alone. The two erases also
 * drop matching rows from the journal when the erase itself is held. boxAnswer supplies the stamp
 * that places a box's rows.
 */
#include "LapRowWriter.h"

#include "Database.h"
#include "HeatFlow.h"
#include "HeatRunStore.h"
#include "HeatTally.h"
#include "RaceScreenRules.h"

#include <memory>

namespace vk {

namespace {

// The competitor's code as the tally keys it (0: not a number).
int64_t tallyCode(const QVariant& code)
{
    // Goes through text so that a number and its text give the same key: 12 and " 12 " both become
    // 12.
    bool numeric = false;
    const qlonglong c = code.toString().trimmed().toLongLong(&numeric);
    return numeric ? c : 0;
}

const QString& handInsertSql()
{
    // The values in writeLanes are bound by position, so their order must follow this column list.
    static const QString sql = QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Manga, "
                                              "CambioCarril, Pilot, Run) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    return sql;
}

}  // namespace

std::optional<LapRowWriter::Answer> LapRowWriter::boxAnswer(HeatFlow& flow, const BoxTicket& typed, BoxAnswer what,
                                                            const QString& again)
{
    ActiveRun* run = flow.answerApplies(typed, what, again);
    // No run means the answer no longer applies, and the caller gets nothing to write with.
    if (!run) return std::nullopt;
    // The rows go to the segment the box was opened for, with the run whose
    // laps it held then.
    Answer a;
    a.run = run;
    a.stamp.manga = typed.heat.manga;
    a.stamp.segment = typed.heat.segment;
    // A segmentRun of 0 leaves the stamp's run unset, which writeLanes stores as a null Run and
    // folds as run 0.
    if (typed.segmentRun != 0) a.stamp.run = typed.segmentRun;
    return a;
}

HandWrite LapRowWriter::write(JournalStep step)
{
    // Copied first because the step is moved into the journal on the next lines and its own `fold`
    // can't be relied on afterwards.
    const std::function<void(HeatTally&)> fold = step.fold;
    HandWrite w;
    w.status = journal_.writeStep(std::move(step), w.fate);
    // Written or held, the change counts now: the file holds it, or will.
    if (w.kept() && fold) fold(tally_);
    return w;
}

HandWrite LapRowWriter::writeLanes(const LapStamp& stamp, std::vector<HandLane> lanes, const QString& what)
{
    // Filled in before the lambdas copy `lanes`, so both can dereference the segment without a
    // check.
    for (HandLane& l : lanes)
        if (!l.segment) l.segment = stamp.segment;
    JournalStep step;
    step.what = what;
    step.manga = stamp.manga;
    step.write = [stamp, lanes](Database& db) -> Status {
        const QVariant run = stamp.run ? QVariant(*stamp.run) : QVariant();
        for (const HandLane& l : lanes) {
            // In a team race the rows count for the driver of the segment,
            // as the laps before them in the file say.
            QVariant pilot;
            if (l.driver) {
                // Looked up when the step runs, not when it is built, so a held step sees the laps
                // written before it. A failed lookup ends the step with its status; a result of 0
                // or less leaves the pilot null.
                Result<int64_t> d = l.driver(db);
                if (!d.ok()) return d.status();
                if (*d > 0) pilot = QVariant::fromValue<qlonglong>(*d);
            }
            // The delete must come before the inserts: a result replacing segment 2 is itself
            // stamped 2 and would otherwise be removed with the old rows. It ignores the run, so
            // rows of every run go.
            for (const int segment : l.replaced)
                if (Status st = db.exec(QStringLiteral("DELETE FROM Historial WHERE CodiPilot = ? AND Carril = ? AND "
                                                       "Manga = ? AND CambioCarril = ?"),
                                        {l.code, l.lane, stamp.manga, segment});
                    !st.ok())
                    return st;
            for (const HandRow& r : l.rows)
                if (Status st = db.exec(handInsertSql(), {l.code, qlonglong(r.vuelta), l.lane, qlonglong(r.tiempo),
                                                          stamp.manga, *l.segment, pilot, run});
                    !st.ok())
                    return st;
        }
        return {};
    };
    step.fold = [stamp, lanes](HeatTally& tally) {
        for (const HandLane& l : lanes) {
            const int64_t code = tallyCode(l.code);
            // Keeps the order of the database half, erase and then add, so both end with the same
            // rows.
            for (const int segment : l.replaced) tally.eraseSegmentLane(code, stamp.manga, segment, l.lane);
            // A row typed by hand has no pass (no tiempototal).
            for (const HandRow& r : l.rows)
                tally.add(TallyRow{code, stamp.manga, *l.segment, l.lane, stamp.run.value_or(0), r.vuelta, r.tiempo, -1});
        }
    };
    return write(std::move(step));
}

HandWrite LapRowWriter::eraseLanes(int manga, std::vector<ErasedLane> lanes, int run)
{
    JournalStep step;
    step.what = QStringLiteral("lanes erased");
    step.manga = manga;
    step.write = [manga, lanes, run](Database& db) -> Status {
        for (const ErasedLane& l : lanes) {
            const qlonglong code = l.code;
            const Status erased =
                run > 0 ? db.exec(QStringLiteral("DELETE FROM Historial WHERE CodiPilot = ? AND Carril = ? AND Manga = ? "
                                                 "AND %1 IN (?, 0)")
                                      .arg(lapRunSql()),
                                  {code, l.lane, manga, run})
                        : db.exec(QStringLiteral("DELETE FROM Historial WHERE CodiPilot = ? AND Carril = ? AND Manga = ?"),
                                  {code, l.lane, manga});
            if (!erased.ok()) return erased;
        }
        return {};
    };
    step.fold = [manga, lanes, run](HeatTally& tally) {
        for (const ErasedLane& l : lanes) tally.eraseLane(l.code, manga, l.lane, run);
    };
    // Read before the write, so forgetRows gets the file that was current when the erase was asked
    // for.
    const QString file = journal_.currentFile();
    const HandWrite w = write(std::move(step));
    // The laps of those lanes still held go with them.
    if (w.held())
        journal_.forgetRows(file, [&](const HistorialRow& r) {
            if (r.Manga != manga) return false;
            // Repeats the conditions of the DELETE on rows still in memory; a row without a run
            // counts as run 0 and so goes with any run.
            const int rowRun = r.Run.value_or(0);
            if (run > 0 && rowRun != run && rowRun != 0) return false;
            for (const ErasedLane& l : lanes)
                if (r.CodiPilot == l.code && r.Carril == l.lane) return true;
            return false;
        });
    return w;
}

HandWrite LapRowWriter::eraseHeat(int manga, const QStringList& seatCodes)
{
    JournalStep step;
    step.what = QStringLiteral("heat erased");
    step.manga = manga;
    // Returns the helper's status directly, so its failure decides the fate of the step. The seat
    // codes matter only here: the fold and the held rows are matched by heat alone.
    step.write = [manga, seatCodes](Database& db) { return eraseHeatRecordsIn(db, manga, seatCodes); };
    step.fold = [manga](HeatTally& tally) { tally.eraseHeat(manga); };
    const QString file = journal_.currentFile();
    const HandWrite w = write(std::move(step));
    // The heat's laps still held go with it.
    if (w.held()) journal_.forgetRows(file, [manga](const HistorialRow& r) { return r.Manga == manga; });
    return w;
}

}  // namespace vk
