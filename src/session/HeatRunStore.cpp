#include "HeatRunStore.h"

#include "DataControl.h"
#include "Database.h"
#include "HistorialWriter.h"
#include "RaceSession.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <memory>

namespace vk {

namespace {

Result<bool> hasColumn(Database& db, const QString& table, const QString& column)
{
    auto q = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    if (!q.ok()) return q.status();
    while (q->next())
        if (q->value(1).toString().compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

Result<bool> hasHeatRunTable(Database& db)
{
    auto table = db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'HeatRun'"));
    if (!table.ok()) return table.status();
    return table->toInt() != 0;
}

}  // namespace

Status ensureHeatRunSchema(Database& db)
{
    auto has = hasColumn(db, QStringLiteral("Historial"), QStringLiteral("Run"));
    if (!has.ok()) return has.status();
    if (!*has)
        if (Status s = db.exec(QStringLiteral("ALTER TABLE Historial ADD COLUMN Run INTEGER")); !s.ok()) return s;
    if (Status s = db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS HeatRun (Id INTEGER PRIMARY KEY, Manga INTEGER, "
                                          "CambioCarril INTEGER, Run INTEGER, VoidRun INTEGER, Aborted INTEGER, "
                                          "Ended INTEGER, Running INTEGER)"));
        !s.ok())
        return s;
    // A table of an earlier version has no column for a running segment.
    auto running = hasColumn(db, QStringLiteral("HeatRun"), QStringLiteral("Running"));
    if (!running.ok()) return running.status();
    if (!*running) return db.exec(QStringLiteral("ALTER TABLE HeatRun ADD COLUMN Running INTEGER"));
    return {};
}

StoredHeatRun heatRunOf(const ActiveRun& run)
{
    StoredHeatRun s;
    s.manga = run.MangaEnCurso();
    s.segment = run.CambioCarrilEnCurso();
    s.run = run.stage().run();
    s.voidRun = run.stage().voidRun();
    s.aborted = run.stage().phase() == HeatPhase::Aborted || s.voidRun != 0;
    s.ended = run.stage().laneChangePending();
    // A heat launched again in a segment that was running goes on in that
    // run until the counter sends something: it is still running.
    s.running = run.stage().phase() == HeatPhase::Running || run.stage().interruptedRun() != 0;
    return s;
}

Status ActiveRun::save(Database& db) const
{
    // The heat's load prepared the file (continueRunNumbers).
    return saveHeatRun(db, heatRunOf(*this));
}

bool onSegment(const StoredHeatRun& r) { return r.running || r.ended || r.aborted || r.voidRun > 0; }

int configLaneSegment(const StoredHeatRun& record) { return record.running ? record.segment + 1 : -1; }

std::vector<int> configValuesFitting(const StoredHeatRun& r, int limit)
{
    const int s = r.segment;
    std::vector<int> fit;
    if (r.running || r.ended || r.aborted)
        fit = {-1, s + 1};
    else
        fit = {-1, 0, s, s + 1, s == -1 ? limit : -1};
    std::sort(fit.begin(), fit.end());
    fit.erase(std::unique(fit.begin(), fit.end()), fit.end());
    return fit;
}

bool configFits(const StoredHeatRun& record, int limit, std::optional<int> actual)
{
    if (!actual) return false;
    const std::vector<int> fit = configValuesFitting(record, limit);
    return std::find(fit.begin(), fit.end(), *actual) != fit.end();
}

ResumeQuestion resumeQuestionOf(const StoredHeatRun& r, int limit, bool lapsWithoutResult)
{
    if (limit <= 0) return ResumeQuestion::None;
    if (r.voidRun > 0) return ResumeQuestion::RepeatAborted;
    if (r.ended && r.segment >= 0 && r.segment + 1 < limit && lapsWithoutResult) return ResumeQuestion::NextLanes;
    return ResumeQuestion::None;
}

int ActiveRun::restore(const StoredHeatRun& r, int limit)
{
    HeatStage& stage = facts_.stage;
    stage.setRun(std::max(stage.run(), r.run));
    const int manga = facts_.MangaEnCurso;
    // Left with its running segment aborted: the seats on its lanes, its
    // run's laps void until they are erased (the segment repeated, or run
    // again by the counter).
    if (r.voidRun > 0 && limit > 0) {
        const int segment = r.segment >= 0 && r.segment < limit ? r.segment : limit - 1;
        stage.abortedRunDue(r.voidRun);
        facts_.runSegments[r.voidRun] = {manga, segment};
        return segment;
    }
    // Left while a segment ran: the laps that come go on in its run, void
    // if the counter starts the segment again.
    if (r.running && r.segment >= 0 && r.segment < limit) {
        stage.runInterruptedDue(r.run);
        facts_.runSegments[r.run] = {manga, r.segment};
        return r.segment;
    }
    // Left in the wait for the lane change after a segment's end: the seats
    // on its lanes, the change made at the counter's next start. After the
    // rotation's last segment the change only ends the rotation.
    if (r.ended && r.segment >= 0 && r.segment < limit) {
        if (r.segment + 1 >= limit) return -1;
        stage.laneChangeDue();
        return r.segment;
    }
    // At rest: the seats where the record left them.
    return r.segment;
}

Status ActiveRun::continueRunNumbers(Database& db)
{
    if (Status st = ensureHeatRunSchema(db); !st.ok()) return st;
    Result<int> last = lastStoredRun(db);
    if (!last.ok()) return last.status();
    if (*last > facts_.stage.run()) facts_.stage.setRun(*last);
    return {};
}

Status saveHeatRun(Database& db, const StoredHeatRun& s)
{
    return db.exec(QStringLiteral("INSERT OR REPLACE INTO HeatRun (Id, Manga, CambioCarril, Run, VoidRun, Aborted, Ended, "
                                  "Running) VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
                   {s.manga, s.segment, s.run, s.voidRun, int(s.aborted), int(s.ended), int(s.running)});
}

Status heatRunErased(Database& db, int manga)
{
    Result<ReadHeatRun> read = readHeatRun(db);
    if (!read.ok()) return read.status();
    if (!read->state || read->state->manga != manga) return {};
    if (Status st = ensureHeatRunSchema(db); !st.ok()) return st;
    // The heat as its load leaves it; the runs go on numbering from its last.
    StoredHeatRun fresh;
    fresh.manga = manga;
    fresh.run = read->state->run;
    return saveHeatRun(db, fresh);
}

static Result<bool> heatStartRow(Database& db, int manga)
{
    auto found = db.scalar(QStringLiteral("SELECT COUNT(*) FROM EstadoCarrera WHERE Manga = ?"), {manga});
    if (!found.ok()) return found.error();
    if (found->toInt() > 0) return false;
    // The heat's first start: the file's current heat is this one, and the
    // heat is under way.
    if (Status st = db.exec(QStringLiteral("UPDATE Config SET mangaactual = ?"), {manga}); !st.ok()) return st.error();
    if (Status st = db.exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (?, ?)"),
                            {manga, QStringLiteral("Empezada")});
        !st.ok())
        return st.error();
    return true;
}

Status heatRunStep(Database& db, const StoredHeatRun& state, bool race, bool* heatRowAdded)
{
    if (heatRowAdded) *heatRowAdded = false;
    if (Status st = saveHeatRun(db, state); !st.ok()) return st;
    // A segment running: the heat has started, and has its row of state.
    if (state.running) {
        Result<bool> added = heatStartRow(db, state.manga);
        if (!added.ok()) return Status(added.error());
        if (heatRowAdded) *heatRowAdded = *added;
    }
    // Config's fields follow the record: the lane segment running (for the
    // lap counter's lane and the team summary) and, in a race, the heat.
    if (race)
        return db.exec(QStringLiteral("UPDATE Config SET mangaactual = ?, CambioCarrilActual = ?"),
                       {state.manga, configLaneSegment(state)});
    return db.exec(QStringLiteral("UPDATE Config SET CambioCarrilActual = ?"), {configLaneSegment(state)});
}

Status storeHeatRun(RaceSession& session)
{
    const ActiveRun* run = session.activeRun();
    if (!run || !session.Carrera) return {};
    const RunDefinition::Kind kind = run->definition().kind;
    if (kind != RunDefinition::Kind::Race && kind != RunDefinition::Kind::QuickRace) return {};
    if (session.Carrera->DatabaseName().trimmed().isEmpty()) return {};
    // One step of the journal, after the laps that came before it: a record
    // never reaches the file ahead of them, nor is it lost while they wait.
    const StoredHeatRun state = heatRunOf(*run);
    const bool race = kind == RunDefinition::Kind::Race;
    // The heat's row of state, added by the step that starts it, is shown by
    // the race panel's list.
    auto rowAdded = std::make_shared<bool>(false);
    JournalStep step;
    step.what = QStringLiteral("HeatRun");
    step.manga = state.manga;
    step.write = [state, race, rowAdded](Database& db) { return heatRunStep(db, state, race, rowAdded.get()); };
    StepFate fate = StepFate::GivenUp;
    const Status stored = session.journal().writeStep(std::move(step), fate);
    if (fate == StepFate::Written && *rowAdded && session.Estado) (void)session.Estado->Refresh();
    return stored;
}

namespace {

// A field's value as a whole number: none for a text, a fraction or an
// empty field (SQLite keeps what it is given whatever the column says).
std::optional<int> wholeNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qlonglong n = v.toLongLong();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return int(n);
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d != double(int(d))) return std::nullopt;
        return int(d);
    }
    default: return std::nullopt;
    }
}

QString shownValue(const QVariant& v) { return v.isNull() ? QStringLiteral("Null") : QStringLiteral("'%1'").arg(v.toString()); }

}  // namespace

Result<ReadHeatRun> readHeatRun(Database& db)
{
    ReadHeatRun out;
    // A file made before has no state: nothing to resume from.
    auto table = hasHeatRunTable(db);
    if (!table.ok()) return table.status();
    if (!*table) return out;
    auto has = hasColumn(db, QStringLiteral("HeatRun"), QStringLiteral("Running"));
    if (!has.ok()) return has.status();
    auto q = db.query(QStringLiteral("SELECT Manga, CambioCarril, Run, VoidRun, Aborted, Ended%1 FROM HeatRun WHERE Id = 1")
                          .arg(*has ? QStringLiteral(", Running") : QString()));
    if (!q.ok()) return q.status();
    if (!q->next()) return out;
    static const char* const names[] = {"Manga", "CambioCarril", "Run", "VoidRun", "Aborted", "Ended", "Running"};
    int values[7] = {};
    out.runningKnown = *has;
    for (int i = 0; i < (*has ? 7 : 6); ++i) {
        const QVariant v = q->value(i);
        // A state saved before a segment could be running has none.
        if (i == 6 && v.isNull()) {
            out.runningKnown = false;
            continue;
        }
        const std::optional<int> n = wholeNumber(v);
        if (!n) {
            out.misfit = QStringLiteral("HeatRun.%1 = %2").arg(QString::fromLatin1(names[i]), shownValue(v));
            return out;
        }
        values[i] = *n;
    }
    StoredHeatRun s;
    s.manga = values[0];
    s.segment = values[1];
    s.run = values[2];
    s.voidRun = values[3];
    s.aborted = values[4] != 0;
    s.ended = values[5] != 0;
    s.running = values[6] != 0;
    out.state = s;
    return out;
}

Result<std::optional<StoredHeatRun>> loadHeatRun(Database& db)
{
    Result<ReadHeatRun> read = readHeatRun(db);
    if (!read.ok()) return read.status();
    return read->misfit.isEmpty() ? read->state : std::optional<StoredHeatRun>();
}

QString heatRunMisfit(const StoredHeatRun& s, int limit, int lastLapRun)
{
    if (s.manga < 1) return QStringLiteral("HeatRun.Manga = %1").arg(s.manga);
    if (s.segment < -1 || s.segment > limit)
        return QStringLiteral("HeatRun.CambioCarril = %1 (-1 .. %2)").arg(s.segment).arg(limit);
    // Only the seats at rest leave the rotation (its end, or before its
    // first segment).
    if (onSegment(s) && (s.segment < 0 || s.segment >= limit))
        return QStringLiteral("HeatRun.CambioCarril = %1 (0 .. %2)").arg(s.segment).arg(limit - 1);
    if (s.run < 0) return QStringLiteral("HeatRun.Run = %1").arg(s.run);
    if (s.run < lastLapRun) return QStringLiteral("HeatRun.Run = %1 < Historial.Run = %2").arg(s.run).arg(lastLapRun);
    if (s.voidRun < 0 || s.voidRun > s.run) return QStringLiteral("HeatRun.VoidRun = %1 (0 .. %2)").arg(s.voidRun).arg(s.run);
    if (s.voidRun > 0 && !s.aborted) return QStringLiteral("HeatRun.VoidRun = %1, HeatRun.Aborted = 0").arg(s.voidRun);
    if (s.running && (s.ended || s.aborted))
        return QStringLiteral("HeatRun.Running = 1, HeatRun.Ended = %1, HeatRun.Aborted = %2").arg(int(s.ended)).arg(int(s.aborted));
    return {};
}

QString lapRunSql()
{
    // A text's or a blob's digits (spaces around them aside) are its number;
    // an integer column keeps any other text as it was given.
    static const QString digits = QStringLiteral("trim(CAST(Run AS TEXT))");
    static const QString sql =
        QStringLiteral("(CASE typeof(Run) WHEN 'integer' THEN Run "
                       "WHEN 'real' THEN (CASE WHEN Run = CAST(Run AS INTEGER) THEN CAST(Run AS INTEGER) ELSE 0 END) "
                       "WHEN 'null' THEN 0 "
                       "ELSE (CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9]*' AND length(%1) <= 9 THEN CAST(%1 AS INTEGER) "
                       "ELSE 0 END) END)")
            .arg(digits);
    return sql;
}

Result<int> lastLapRun(Database& db)
{
    auto v = db.scalar(QStringLiteral("SELECT MAX(%1) FROM Historial").arg(lapRunSql()));
    if (!v.ok()) return v.status();
    return v->isNull() ? 0 : std::max(v->toInt(), 0);
}

Result<int> lastStoredRun(Database& db)
{
    Result<int> laps = lastLapRun(db);
    if (!laps.ok()) return laps.status();
    // Text sorts above every number in SQLite: only whole numbers count.
    auto v = db.scalar(QStringLiteral("SELECT MAX(Run) FROM HeatRun WHERE typeof(Run) = 'integer'"));
    if (!v.ok()) return v.status();
    return std::max(*laps, v->isNull() ? 0 : v->toInt());
}

Result<OddLapRuns> oddLapRuns(Database& db)
{
    OddLapRuns odd;
    const QString where = QStringLiteral("FROM Historial WHERE Run IS NOT NULL AND typeof(Run) <> 'integer' AND %1 = 0")
                              .arg(lapRunSql());
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) ") + where);
    if (!n.ok()) return n.status();
    odd.count = n->toInt();
    if (odd.count == 0) return odd;
    auto first = db.scalar(QStringLiteral("SELECT CAST(Run AS TEXT) ") + where + QStringLiteral(" ORDER BY rowid LIMIT 1"));
    if (!first.ok()) return first.status();
    odd.first = QStringLiteral("Historial.Run = '%1'").arg(first->toString());
    return odd;
}

QString oddLapRunsShown(bool english, const OddLapRuns& odd)
{
    const QString laps = odd.count == 1 ? (english ? QStringLiteral("lap") : QStringLiteral("vuelta"))
                                        : (english ? QStringLiteral("laps") : QStringLiteral("vueltas"));
    return QStringLiteral("%1 (%2 %3)").arg(odd.first).arg(odd.count).arg(laps);
}

QString oddLapRunsNote(bool english, const QString& file, const OddLapRuns& odd)
{
    const QString text = english ? QStringLiteral("The file %1 has laps whose run number is no number (%2).\n\nThey count "
                                                  "as laps of no run.")
                                 : QStringLiteral("Hay vueltas en el archivo %1 cuyo número de salida no es un número "
                                                  "(%2).\n\nCuentan como vueltas sin salida.");
    return text.arg(QDir::toNativeSeparators(file), oddLapRunsShown(english, odd));
}

Result<RunLaps> lapsOfRun(Database& db, int run)
{
    RunLaps laps;
    if (run <= 0) return laps;
    auto q = db.query(QStringLiteral("SELECT DISTINCT Manga, CambioCarril FROM Historial WHERE %1 = ? ORDER BY 1, 2")
                          .arg(lapRunSql()),
                      {run});
    if (!q.ok()) return q.status();
    while (q->next()) {
        const int heat = q->value(0).toInt(), segment = q->value(1).toInt();
        if (std::find(laps.heats.begin(), laps.heats.end(), heat) == laps.heats.end()) laps.heats.push_back(heat);
        if (std::find(laps.segments.begin(), laps.segments.end(), segment) == laps.segments.end())
            laps.segments.push_back(segment);
    }
    return laps;
}

}  // namespace vk
