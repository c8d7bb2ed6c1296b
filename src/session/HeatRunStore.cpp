#include "HeatRunStore.h"

#include "DataControl.h"
#include "Database.h"
#include "RaceSession.h"

#include <QSqlQuery>
#include <QSqlRecord>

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
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS HeatRun (Id INTEGER PRIMARY KEY, Manga INTEGER, "
                                  "CambioCarril INTEGER, Run INTEGER, VoidRun INTEGER, Aborted INTEGER, Ended INTEGER)"));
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
    return db.exec(QStringLiteral("INSERT OR REPLACE INTO HeatRun (Id, Manga, CambioCarril, Run, VoidRun, Aborted, Ended) "
                                  "VALUES (1, ?, ?, ?, ?, ?, ?)"),
                   {s.manga, s.segment, s.run, s.voidRun, int(s.aborted), int(s.ended)});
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

Result<std::optional<StoredHeatRun>> loadHeatRun(Database& db)
{
    // A file made before has no state: nothing to resume from.
    auto table = db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'HeatRun'"));
    if (!table.ok()) return table.status();
    if (table->toInt() == 0) return std::optional<StoredHeatRun>();
    auto q = db.query(QStringLiteral("SELECT Manga, CambioCarril, Run, VoidRun, Aborted, Ended FROM HeatRun WHERE Id = 1"));
    if (!q.ok()) return q.status();
    if (!q->next()) return std::optional<StoredHeatRun>();
    StoredHeatRun s;
    s.manga = q->value(0).toInt();
    s.segment = q->value(1).toInt();
    s.run = q->value(2).toInt();
    s.voidRun = q->value(3).toInt();
    s.aborted = q->value(4).toInt() != 0;
    s.ended = q->value(5).toInt() != 0;
    return std::optional<StoredHeatRun>(s);
}

Result<int> lastStoredRun(Database& db)
{
    auto v = db.scalar(QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(Run) AS m FROM Historial UNION ALL "
                                      "SELECT MAX(Run) FROM HeatRun)"));
    if (!v.ok()) return v.status();
    return v->isNull() ? 0 : v->toInt();
}

}  // namespace vk
