#include "HeatRunStore.h"

#include "DataControl.h"
#include "Database.h"
#include "RaceSession.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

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
    // A file the heat's load did not prepare (one made before) gets the table now.
    if (Status st = ensureHeatRunSchema(db); !st.ok()) return st;
    return saveHeatRun(db, heatRunOf(*this));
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

Status storeHeatRun(RaceSession& session)
{
    const ActiveRun* run = session.activeRun();
    if (!run || !session.Carrera) return {};
    const RunDefinition::Kind kind = run->definition().kind;
    if (kind != RunDefinition::Kind::Race && kind != RunDefinition::Kind::QuickRace) return {};
    if (session.Carrera->DatabaseName().trimmed().isEmpty()) return {};
    auto db = session.Carrera->openDatabase();
    if (!db.ok()) return db.status();
    return run->save(**db);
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
    auto table = db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'HeatRun'"));
    if (!table.ok()) return table.status();
    if (table->toInt() == 0) return out;
    auto has = hasColumn(db, QStringLiteral("HeatRun"), QStringLiteral("Running"));
    if (!has.ok()) return has.status();
    auto q = db.query(QStringLiteral("SELECT Manga, CambioCarril, Run, VoidRun, Aborted, Ended%1 FROM HeatRun WHERE Id = 1")
                          .arg(*has ? QStringLiteral(", Running") : QString()));
    if (!q.ok()) return q.status();
    if (!q->next()) return out;
    static const char* const names[] = {"Manga", "CambioCarril", "Run", "VoidRun", "Aborted", "Ended", "Running"};
    int values[7] = {};
    for (int i = 0; i < (*has ? 7 : 6); ++i) {
        const QVariant v = q->value(i);
        // A state saved before a segment could be running has none.
        if (i == 6 && v.isNull()) continue;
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
    if (s.run < 0) return QStringLiteral("HeatRun.Run = %1").arg(s.run);
    if (s.run < lastLapRun) return QStringLiteral("HeatRun.Run = %1 < Historial.Run = %2").arg(s.run).arg(lastLapRun);
    if (s.voidRun < 0 || s.voidRun > s.run) return QStringLiteral("HeatRun.VoidRun = %1 (0 .. %2)").arg(s.voidRun).arg(s.run);
    if (s.voidRun > 0 && !s.aborted) return QStringLiteral("HeatRun.VoidRun = %1, HeatRun.Aborted = 0").arg(s.voidRun);
    if (s.running && (s.ended || s.aborted))
        return QStringLiteral("HeatRun.Running = 1, HeatRun.Ended = %1, HeatRun.Aborted = %2").arg(int(s.ended)).arg(int(s.aborted));
    return {};
}

Result<int> lastLapRun(Database& db)
{
    auto v = db.scalar(QStringLiteral("SELECT MAX(Run) FROM Historial WHERE typeof(Run) = 'integer'"));
    if (!v.ok()) return v.status();
    return v->isNull() ? 0 : v->toInt();
}

Result<int> lastStoredRun(Database& db)
{
    // Text sorts above every number in SQLite: only whole numbers count.
    auto v = db.scalar(QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(Run) AS m FROM Historial WHERE typeof(Run) = 'integer' "
                                      "UNION ALL SELECT MAX(Run) FROM HeatRun WHERE typeof(Run) = 'integer')"));
    if (!v.ok()) return v.status();
    return v->isNull() ? 0 : v->toInt();
}

}  // namespace vk
