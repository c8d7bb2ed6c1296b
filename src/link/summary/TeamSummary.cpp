/*
 * Keeps one summary row per team in memory and carries its changes to the table Resum. An update
 * finds its row, alters it and passes it to changed, which stores it at once or, inside a Batch,
 * notes its code for the flush at the end. Two copies make this work: rows_ holds the present
 * values and saved_ those last written or held, and the difference between them becomes the
 * UPDATE. All writes go through writeAll, which picks the race file's journal or a direct
 * transaction. An empty loadedPath_ makes the next use read the file again.
 */
#include "TeamSummary.h"

#include "DataControl.h"
#include "Database.h"
#include "HistorialWriter.h"
#include "LapTime.h"
#include "RaceSession.h"

#include <QSqlQuery>
#include <cmath>
#include <utility>

namespace vk {

namespace {

// The order is shared: values lists the fields in the same order, ensureLoaded reads them by
// position (shifted by one, as rowid is column 0), and updateOf splits this text at each comma and
// blank. A new field has to be added in all these places, and to the count of marks in rowFor.
const QString kFields = QStringLiteral(
    "CodiEquip, nomequip, EnManiga, PilotActual, CarrilActual, ClasManiga, VoltesTotals, VoltesParcials, "
    "NumMaxVoltes, CarrilMaxVoltes, PilotMaxVoltes, TempsUltimaVolta, TempsRecordCarril, TempsRecordCursa, "
    "PilotRecordCursa, CarrilRecordCursa, TotalBonifi, TotalPenalit, ParcialsBonifi, ParcialsPenalit, ClasTotal, "
    "ClasParcial");

// The position of each value must match its name in kFields. Integers go in as qint64 because
// int64_t can be a different type on some platforms, and the comparison in updateOf needs both
// sides built alike.
QVariantList values(const ResumRow& r)
{
    return {QVariant::fromValue<qint64>(r.CodiEquip), r.nomequip, r.EnManiga, r.PilotActual,
            QVariant::fromValue<qint64>(r.CarrilActual), QVariant::fromValue<qint64>(r.ClasManiga),
            QVariant::fromValue<qint64>(r.VoltesTotals), QVariant::fromValue<qint64>(r.VoltesParcials),
            QVariant::fromValue<qint64>(r.NumMaxVoltes), QVariant::fromValue<qint64>(r.CarrilMaxVoltes),
            r.PilotMaxVoltes, QVariant::fromValue<qint64>(r.TempsUltimaVolta),
            QVariant::fromValue<qint64>(r.TempsRecordCarril), QVariant::fromValue<qint64>(r.TempsRecordCursa),
            r.PilotRecordCursa, QVariant::fromValue<qint64>(r.CarrilRecordCursa),
            QVariant::fromValue<qint64>(r.TotalBonifi), QVariant::fromValue<qint64>(r.TotalPenalit),
            QVariant::fromValue<qint64>(r.ParcialsBonifi), QVariant::fromValue<qint64>(r.ParcialsPenalit),
            QVariant::fromValue<qint64>(r.ClasTotal), QVariant::fromValue<qint64>(r.ClasParcial)};
}

// A stored number; empty (Null) or not a number counts as 0.
int64_t num(const QVariant& v) { return v.isNull() ? 0 : v.toLongLong(); }

// A lap time that can stand as a record: a real time, neither 0 or below nor
// the "no time" value.
bool isRecordTime(int64_t t) { return t > 0 && t != laptime::NoTime; }

// The summary is derived from the laps and rewritten by every refresh, so
// its writes are committed as the laps are: without waiting for the disk on
// this thread (Database::LazyCommits).
using LazySync = Database::LazyCommits;

}  // namespace

TeamSummary::TeamSummary(RaceSession& session) : session_(session) {}

// Changes still deferred are written here, with the result dropped, so the session has to outlive
// the summary.
TeamSummary::~TeamSummary()
{
    if (!dirty_.isEmpty()) (void)flushDirty();
}

int TeamSummary::heatInPass(int mangaActual, int planRows, int seatsPerHeat)
{
    if (seatsPerHeat <= 0) return mangaActual;
    const int perPass = static_cast<int>(std::nearbyint(static_cast<double>(planRows) / seatsPerHeat));
    if (perPass < 1) return mangaActual;
    int e = mangaActual;
    if (e > perPass) e = (e - 1) % perPass + 1;
    return e;
}

Result<std::shared_ptr<Database>> TeamSummary::database()
{
    if (!session_.ResumDb) return ErrorInfo{err::NoCurrentRecord, QStringLiteral("No race file is open")};
    return session_.ResumDb->openDatabase();
}

// Rows count as loaded while the path they were read from is still the open file's. Every method
// that reads or alters a row comes through here first, directly or by rowFor, so a change of race
// file is noticed at the next use.
Status TeamSummary::ensureLoaded()
{
    auto db = database();
    if (!db.ok()) return db.status();
    if (loadedPath_ == (*db)->path() && !loadedPath_.isEmpty()) return {};
    rows_.clear();
    saved_.clear();
    dirty_.clear();
    auto q = (*db)->query(QStringLiteral("SELECT rowid, ") + kFields + QStringLiteral(" FROM Resum ORDER BY rowid"));
    if (!q.ok()) return q.status();
    while (q->next()) {
        ResumRow r;
        r.CodiEquip = num(q->value(1));
        if (rows_.contains(r.CodiEquip)) continue;  // a repeated code: the first row is the team's
        r.nomequip = q->value(2).toString();
        r.EnManiga = q->value(3).toBool();
        r.PilotActual = q->value(4).toString();
        r.CarrilActual = num(q->value(5));
        r.ClasManiga = num(q->value(6));
        r.VoltesTotals = num(q->value(7));
        r.VoltesParcials = num(q->value(8));
        r.NumMaxVoltes = num(q->value(9));
        r.CarrilMaxVoltes = num(q->value(10));
        r.PilotMaxVoltes = q->value(11).toString();
        r.TempsUltimaVolta = num(q->value(12));
        r.TempsRecordCarril = num(q->value(13));
        r.TempsRecordCursa = num(q->value(14));
        r.PilotRecordCursa = q->value(15).toString();
        r.CarrilRecordCursa = num(q->value(16));
        r.TotalBonifi = num(q->value(17));
        r.TotalPenalit = num(q->value(18));
        r.ParcialsBonifi = num(q->value(19));
        r.ParcialsPenalit = num(q->value(20));
        r.ClasTotal = num(q->value(21));
        r.ClasParcial = num(q->value(22));
        rows_.insert(r.CodiEquip, r);
        // Both copies start equal, so a row just read yields no UPDATE until a field changes.
        saved_.insert(r.CodiEquip, r);
    }
    loadedPath_ = (*db)->path();
    return {};
}

// Takes the name from the first plan row with this code. Rows with an empty code cell are skipped
// before their number is compared, and a code the plan lacks gives an empty name.
QString TeamSummary::planName(int64_t code) const
{
    const Table2D& plan = session_.ArrayMangas;
    for (int r = 0; r < plan.rowCount(); ++r)
        if (!plan.text(r, mangas::race::Codi).isEmpty() && plan.number(r, mangas::race::Codi) == code)
            return plan.text(r, mangas::race::Nom);
    return {};
}

// The pointer leads into rows_, where a later insertion may move the entries, so it is to be used
// before another row is asked for.
Result<ResumRow*> TeamSummary::rowFor(int64_t code)
{
    if (Status s = ensureLoaded(); !s.ok()) return s.error();
    auto it = rows_.find(code);
    if (it != rows_.end()) return &it.value();
    // A code the start did not know (a competitor added during the race):
    // it gets its row now.
    ResumRow r;
    r.CodiEquip = code;
    r.nomequip = planName(code);
    QStringList marks;
    for (int i = 0; i < 22; ++i) marks << QStringLiteral("?");
    bool kept = false;
    const Status s = writeAll({Write{QStringLiteral("INSERT INTO Resum (") + kFields + QStringLiteral(") VALUES (") +
                                         marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                     values(r)}},
                              kept);
    // What counts here is whether the write was kept, not the status: a row whose INSERT is held
    // for later is entered in both maps like a written one. A row that was not kept stays out of
    // memory, and the next call for the code tries again.
    if (!kept) return s.error();
    saved_.insert(code, r);
    return &rows_.insert(code, r).value();
}

// If only VoltesTotals went from 11 to 12, the statement sets that one field and binds 12 and the
// team's code.
std::optional<TeamSummary::Write> TeamSummary::updateOf(const ResumRow& r) const
{
    // Only the fields that differ from the row as last read or written: a
    // field changed in the file by anyone else is never written back stale.
    static const QStringList fields = kFields.split(QStringLiteral(", "));
    const auto was = saved_.constFind(r.CodiEquip);
    const QVariantList now = values(r);
    // Without a saved copy there is nothing to compare with, and every field is written.
    const QVariantList before = was == saved_.cend() ? QVariantList() : values(*was);
    QStringList sets;
    QVariantList v;
    for (int i = 0; i < fields.size(); ++i) {
        if (!before.isEmpty() && before[i] == now[i]) continue;
        sets << fields[i] + QStringLiteral(" = ?");
        v << now[i];
    }
    if (sets.isEmpty()) return std::nullopt;
    // The team's row is its first (a repeated code's later rows are not
    // the team's), found again when the step is written: a row added by
    // a step still held has no number yet.
    v << QVariant::fromValue<qint64>(r.CodiEquip);
    return Write{QStringLiteral("UPDATE Resum SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE rowid = (SELECT MIN(rowid) FROM Resum WHERE CodiEquip = ?)"),
                 v};
}

// A caller has to look at both results: kept says whether the file has the writes or will get
// them, and decides if saved_ may move on, while the status carries any error to report. An empty
// list counts as kept, since nothing is left to write.
Status TeamSummary::writeAll(std::vector<Write> writes, bool& kept)
{
    kept = false;
    if (writes.empty()) {
        kept = true;
        return {};
    }
    auto db = database();
    if (!db.ok()) return db.status();
    // The closure holds its own copy of the writes, because the journal may run a held step after
    // this call has returned. The first statement that fails ends the run.
    const auto work = [writes](Database& d) -> Status {
        for (const Write& w : writes)
            if (Status s = d.exec(w.sql, w.values); !s.ok()) return s;
        return {};
    };
    HistorialWriter& journal = session_.journal();
    // The journal is passed by when a transaction is already open on the file, or when the summary
    // lives in a file other than the journal's.
    if (!(*db)->inTransaction() && session_.ResumDb && session_.ResumDb->DatabaseName() == journal.currentFile()) {
        const ActiveRun* run = session_.activeRun();
        JournalStep step;
        step.what = QStringLiteral("Resum");
        step.manga = run ? run->MangaEnCurso() : 0;
        // Derived from the laps and rewritten by every refresh.
        step.derived = true;
        step.write = work;
        // Starting from GivenUp means the writes count as kept only when the journal sets another
        // fate.
        StepFate fate = StepFate::GivenUp;
        const Status s = journal.writeStep(std::move(step), fate);
        kept = fate != StepFate::GivenUp;
        return s;
    }
    LazySync lazy(**db);
    // Inside an open transaction the statements simply join it, and its owner decides on the
    // commit; otherwise they get one of their own, so either all of them take effect or none.
    const Status s = (*db)->inTransaction() ? work(**db) : (*db)->transaction([&] { return work(**db); });
    kept = s.ok();
    return s;
}

Status TeamSummary::store(const ResumRow& r)
{
    const std::optional<Write> w = updateOf(r);
    if (!w) return {};
    bool kept = false;
    const Status s = writeAll({*w}, kept);
    // The saved copy moves on only when the write was kept. After a failure the fields still
    // differ from it, so the next update of the row includes them again.
    if (kept) saved_.insert(r.CodiEquip, r);
    return s;
}

// The row must be one held in rows_, because a batch notes only its code and the flush looks the
// row up again. A row changed several times in a batch is written once, with its last values.
Status TeamSummary::changed(ResumRow& r)
{
    if (batchDepth_ > 0) {
        dirty_.insert(r.CodiEquip);
        return {};
    }
    return store(r);
}

Status TeamSummary::flushDirty()
{
    if (dirty_.isEmpty()) return {};
    // The set is emptied before writing, so codes are not flushed twice.
    const QSet<int64_t> codes = std::exchange(dirty_, {});
    std::vector<Write> writes;
    std::vector<int64_t> written;
    for (int64_t c : codes) {
        auto it = rows_.find(c);
        if (it == rows_.end()) continue;
        // A row changed and then changed back within the batch yields no statement and is left out
        // of both lists.
        if (std::optional<Write> w = updateOf(*it)) {
            writes.push_back(std::move(*w));
            written.push_back(c);
        }
    }
    bool kept = false;
    const Status s = writeAll(std::move(writes), kept);
    if (kept) {
        for (int64_t c : written) saved_.insert(c, rows_.value(c));
    } else {
        // The next use then reads the rows from the file again, and the values that could not be
        // stored are given up.
        loadedPath_.clear();  // the file and the rows kept may differ now
    }
    return s;
}

// Batches can nest: with two open, the inner one only lowers the depth from 2 to 1 and returns
// success, and the outer one writes for both. The done_ flag lets the destructor call this again
// after an explicit finish without lowering the depth twice.
Status TeamSummary::Batch::finish()
{
    if (done_) return {};
    done_ = true;
    if (--s_.batchDepth_ > 0) return {};
    return s_.flushDirty();
}

Result<int> TeamSummary::currentHeatInPass()
{
    auto db = database();
    if (!db.ok()) return db.error();
    auto v = (*db)->scalar(QStringLiteral("SELECT mangaactual FROM Config"));
    if (!v.ok()) return v.error();
    // Folded into the first pass by the seats per heat the run fixed; with
    // no run, the heat as the file names it.
    const ActiveRun* run = session_.activeRun();
    // With no run, 0 seats per heat are passed, which makes heatInPass return the heat unchanged.
    return heatInPass(static_cast<int>(num(*v)), session_.ArrayMangas.rowCount(),
                      run ? run->definition().seatsPerHeat() : 0);
}

Status TeamSummary::ResumInicia()
{
    auto db = database();
    if (!db.ok()) return db.status();
    auto e = currentHeatInPass();
    if (!e.ok()) return e.status();
    const Table2D& plan = session_.ArrayMangas;
    QVector<ResumRow> fresh;
    // The vector keeps the teams in plan order, and the hash gives each code's position in it. A
    // team with seats in heats 1 and 3 thus gets one row, marked if either is the current heat.
    QHash<int64_t, int> index;
    for (int r = 0; r < plan.rowCount(); ++r) {
        if (plan.text(r, mangas::race::Codi).isEmpty()) continue;
        const int64_t code = plan.number(r, mangas::race::Codi);
        const bool inHeat = plan.number(r, mangas::race::Heat) == *e;
        if (auto it = index.find(code); it != index.end()) {
            // One row per team, marked when any of its seats is in the heat.
            fresh[*it].EnManiga = fresh[*it].EnManiga || inHeat;
            continue;
        }
        ResumRow row;
        row.CodiEquip = code;
        row.nomequip = plan.text(r, mangas::race::Nom);
        row.EnManiga = inHeat;
        index.insert(code, int(fresh.size()));
        fresh << row;
    }
    // The new rows and the lane segment's reset are one write, in order
    // with the race file's other writes.
    std::vector<Write> writes{Write{QStringLiteral("DELETE FROM Resum"), {}}};
    for (const ResumRow& row : fresh)
        writes.push_back(Write{QStringLiteral("INSERT INTO Resum (CodiEquip, nomequip, EnManiga) VALUES (?, ?, ?)"),
                               {QVariant::fromValue<qint64>(row.CodiEquip), row.nomequip, row.EnManiga}});
    // No lane segment is running yet.
    writes.push_back(Write{QStringLiteral("UPDATE Config SET CambioCarrilActual = ?"), {-1}});
    bool kept = false;
    const Status s = writeAll(std::move(writes), kept);
    // Deferred changes belong to the rows being replaced, so they are dropped whether or not the
    // new table was kept.
    dirty_.clear();
    if (!kept) {
        // The rows in memory can no longer be relied on to match the file, so the next use reads
        // it.
        loadedPath_.clear();
        return s;
    }
    // The rows are what the file holds now, or will once the writes before
    // them are in: kept as they are, not read back.
    rows_.clear();
    saved_.clear();
    for (const ResumRow& row : fresh) {
        rows_.insert(row.CodiEquip, row);
        saved_.insert(row.CodiEquip, row);
    }
    loadedPath_ = (*db)->path();
    if (session_.ResumDb) (void)session_.ResumDb->Refresh();
    // The data control shows the stored value from now on.
    if (session_.Config) (void)session_.Config->Refresh();
    // The status can still be an error here, with the new rows already in place, if the writes
    // were kept but not cleanly stored.
    return s;
}

Status TeamSummary::ResumEnManiga()
{
    if (Status s = ensureLoaded(); !s.ok()) return s;
    auto e = currentHeatInPass();
    if (!e.ok()) return e.status();
    const Table2D& plan = session_.ArrayMangas;
    QHash<int64_t, bool> inHeat;
    for (int r = 0; r < plan.rowCount(); ++r) {
        if (plan.text(r, mangas::race::Codi).isEmpty()) continue;
        // The lookup creates a missing code as false, and the seats are then joined by OR, so one
        // seat in the heat is enough and later seats do not undo the mark.
        bool& mark = inHeat[plan.number(r, mangas::race::Codi)];
        mark = mark || plan.number(r, mangas::race::Heat) == *e;
    }
    Batch batch(*this);
    for (auto it = inHeat.cbegin(); it != inHeat.cend(); ++it) {
        auto row = rows_.find(it.key());
        if (row == rows_.end() || row->EnManiga == it.value()) continue;  // a code without a row is passed over
        row->EnManiga = it.value();
        (void)changed(*row);
    }
    // Finishing by hand lets a failed write reach the caller; the destructor would drop it.
    return batch.finish();
}

// The lap and record rules in ResumAfegirDades credit the driver stored here, so a change of
// driver has to come before the new driver's laps. Codes of 0 or below, and a name already stored,
// do nothing.
Status TeamSummary::ResumAfegirPilot(int32_t Codi, const QString& Nom)
{
    if (Codi <= 0) return {};
    auto r = rowFor(Codi);
    if (!r.ok()) return r.status();
    if ((*r)->PilotActual == Nom) return {};
    (*r)->PilotActual = Nom;
    return changed(**r);
}

Status TeamSummary::ResumAfegirDades(int32_t Codi, int32_t VoltesParcials, int32_t VoltesTotals, int64_t TempsVolta,
                                     int32_t CarrilActual, int64_t TotalBonifi, int64_t TotalPenalit,
                                     int64_t TempsRecordCursa, int32_t CarrilRecordCursa,
                                     const QString& PilotRecordCursa, int32_t CarrilMaxVoltes, int32_t NumMaxVoltes,
                                     const QString& PilotMaxVoltes, int64_t ParcialsBonifi, int64_t ParcialsPenalit,
                                     int32_t ClasTotal, int32_t ClasParcial, int32_t ClasManiga, int32_t EnManiga)
{
    // The values are matched to ResumArgs by position, and many have the same type, so the order
    // of the struct's fields must stay as it is here.
    return ResumAfegirDades(ResumArgs{Codi, VoltesParcials, VoltesTotals, TempsVolta, CarrilActual, TotalBonifi,
                                      TotalPenalit, TempsRecordCursa, CarrilRecordCursa, PilotRecordCursa,
                                      CarrilMaxVoltes, NumMaxVoltes, PilotMaxVoltes, ParcialsBonifi, ParcialsPenalit,
                                      ClasTotal, ClasParcial, ClasManiga, EnManiga});
}

// The order of the steps matters: the lap maximum and the records are derived first, from the
// driver and lane already in the row, and the values passed explicitly are laid over them
// afterwards.
Status TeamSummary::ResumAfegirDades(const ResumArgs& a)
{
    if (a.Codi < 1) return {};
    auto found = rowFor(a.Codi);
    if (!found.ok()) return found.status();
    ResumRow& row = **found;
    // This copy serves to detect that nothing changed and to restore the row if storing it fails.
    const ResumRow before = row;

    if (a.VoltesTotals != -1) row.VoltesTotals = a.VoltesTotals;
    if (a.VoltesParcials != -1) {
        row.VoltesParcials = a.VoltesParcials;
        // An equal count does not replace the maximum, so its lane and driver stay those who
        // reached it first. With a maximum of 12, a count of 13 passed with lane 3 stores 13, lane
        // 3 and the current driver.
        if (a.VoltesParcials > row.NumMaxVoltes) {
            row.NumMaxVoltes = a.VoltesParcials;
            // The lane of the segment: the one passed, else the one the team is on.
            row.CarrilMaxVoltes = a.CarrilActual != -1 ? a.CarrilActual : row.CarrilActual;
            row.PilotMaxVoltes = row.PilotActual;
        }
    }
    if (a.TempsVolta != -1) {
        row.TempsUltimaVolta = a.TempsVolta;
        if (isRecordTime(a.TempsVolta)) {
            // A stored 0 means no record yet, so the first real time is taken. With a lane record
            // of 5200 and a race record of 5100, a lap of 5150 improves only the lane record.
            if (row.TempsRecordCarril == 0 || row.TempsRecordCarril > a.TempsVolta) row.TempsRecordCarril = a.TempsVolta;
            if (row.TempsRecordCursa == 0 || row.TempsRecordCursa > a.TempsVolta) {
                row.TempsRecordCursa = a.TempsVolta;
                row.PilotRecordCursa = row.PilotActual;
                row.CarrilRecordCursa = row.CarrilActual;  // the lane before this call's
            }
        }
    }
    // A record passed in can only improve the stored one, unlike the plain fields below, which
    // replace what is there.
    if (a.TempsRecordCursa != -1 && isRecordTime(a.TempsRecordCursa) &&
        (row.TempsRecordCursa == 0 || row.TempsRecordCursa > a.TempsRecordCursa))
        row.TempsRecordCursa = a.TempsRecordCursa;
    if (a.CarrilRecordCursa != -1) row.CarrilRecordCursa = a.CarrilRecordCursa;
    if (!a.PilotRecordCursa.isEmpty()) row.PilotRecordCursa = a.PilotRecordCursa;
    if (a.TotalBonifi != -1) row.TotalBonifi = a.TotalBonifi;
    if (a.TotalPenalit != -1) row.TotalPenalit = a.TotalPenalit;
    // The lane moves on only after the records above have used the old one; setting it earlier
    // would credit them to another lane.
    if (a.CarrilActual != -1) row.CarrilActual = a.CarrilActual;
    if (a.CarrilMaxVoltes != -1) row.CarrilMaxVoltes = a.CarrilMaxVoltes;
    // This overrides the maximum derived above and can also lower it.
    if (a.NumMaxVoltes != -1) row.NumMaxVoltes = a.NumMaxVoltes;
    if (!a.PilotMaxVoltes.isEmpty()) row.PilotMaxVoltes = a.PilotMaxVoltes;
    if (a.ParcialsBonifi != -1) row.ParcialsBonifi = a.ParcialsBonifi;
    if (a.ParcialsPenalit != -1) row.ParcialsPenalit = a.ParcialsPenalit;
    if (a.ClasTotal != -1) row.ClasTotal = a.ClasTotal;
    if (a.ClasParcial != -1) row.ClasParcial = a.ClasParcial;
    if (a.ClasManiga != -1) row.ClasManiga = a.ClasManiga;
    if (a.EnManiga != -1) row.EnManiga = a.EnManiga != 0;

    if (row == before) return {};
    Status s = changed(row);
    // The rollback covers a write made at once. Inside a batch changed reports success, and a
    // failure shows up only in flushDirty, which has the rows read again.
    if (!s.ok()) row = before;
    return s;
}

// Null stands for an unknown code as well as for a file that could not be read. The pointer leads
// into rows_ and is not to be kept across later calls.
const ResumRow* TeamSummary::row(int64_t code)
{
    if (!ensureLoaded().ok()) return nullptr;
    auto it = rows_.constFind(code);
    return it == rows_.cend() ? nullptr : &it.value();
}

}  // namespace vk
