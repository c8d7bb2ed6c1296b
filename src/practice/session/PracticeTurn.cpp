/*
 * Stores the practice turn as a single database row and finds the laps that belong to it.
 * ensurePracticeTurnSchema has to run first, because the other queries rely on its table and on
 * Historial.Run. A new turn takes its number from nextTurnNumber, is written by saveTurn and
 * closed by endTurn, while loadTurn and turnLaps bring back what an interrupted one left.
 */
#include "PracticeTurn.h"

#include "Database.h"
#include "HeatRunStore.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace vk::practice {

Status ensurePracticeTurnSchema(Database& db)
{
    // SQLite's ADD COLUMN fails on a column that is already there, hence the lookup.
    auto has = db.fieldExists(QStringLiteral("Historial"), QStringLiteral("Run"));
    if (!has.ok()) return has.status();
    if (!*has)
        if (Status s = db.exec(QStringLiteral("ALTER TABLE Historial ADD COLUMN Run INTEGER")); !s.ok()) return s;
    return db.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS PracticeTurn (Id INTEGER PRIMARY KEY, Turn INTEGER, Pilots TEXT, Open INTEGER)"));
}

Result<std::optional<StoredTurn>> loadTurn(Database& db)
{
    auto q = db.query(QStringLiteral("SELECT Turn, Pilots, Open FROM PracticeTurn WHERE Id = 1"));
    if (!q.ok()) return q.status();
    if (!q->next()) return std::optional<StoredTurn>();
    StoredTurn t;
    t.turn = q->value(0).toInt();
    t.pilots = q->value(1).toString();
    t.on = q->value(2).toInt() != 0;
    return std::optional<StoredTurn>(t);
}

Status saveTurn(Database& db, const StoredTurn& t)
{
    // The fixed Id 1 makes REPLACE overwrite the previous turn instead of adding a row.
    return db.exec(QStringLiteral("INSERT OR REPLACE INTO PracticeTurn (Id, Turn, Pilots, Open) VALUES (1, ?, ?, ?)"),
                   {t.turn, t.pilots, int(t.on)});
}

Status endTurn(Database& db, int turn)
{
    // Ending turn 4 when the row already holds turn 5 changes nothing.
    return db.exec(QStringLiteral("UPDATE PracticeTurn SET Open = 0 WHERE Id = 1 AND Turn = ?"), {turn});
}

Result<int> nextTurnNumber(Database& db)
{
    auto stored = db.scalar(QStringLiteral("SELECT MAX(Turn) FROM PracticeTurn"));
    if (!stored.ok()) return stored.status();
    // The laps' runs read as the races read them: a text is no run number.
    Result<int> laps = lastLapRun(db);
    if (!laps.ok()) return laps.status();
    // MAX over an empty table is Null, which counts as 0. Stored turn 4 and lap run 6 give 7.
    return std::max(stored->toInt(), *laps) + 1;
}

Result<std::vector<TurnLap>> turnLaps(Database& db, int turn)
{
    auto q = db.query(QStringLiteral("SELECT Carril, CodiPilot, Vuelta, Tiempo FROM Historial WHERE %1 = ? ORDER BY rowid")
                          .arg(lapRunSql()),
                      {turn});
    if (!q.ok()) return q.status();
    std::vector<TurnLap> laps;
    while (q->next()) {
        TurnLap l;
        l.carril = q->value(0).toInt();
        l.codi = q->value(1).toString();
        l.vuelta = q->value(2).toLongLong();
        l.tiempo = q->value(3).toLongLong();
        laps.push_back(l);
    }
    return laps;
}

QString lapCountText(int64_t lap)
{
    // A negative count shows as "00".
    return QStringLiteral("%1").arg(std::max<int64_t>(lap, 0), lap < 100 ? 2 : 4, 10, QLatin1Char('0'));
}

}  // namespace vk::practice
