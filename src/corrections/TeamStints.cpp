/*
 * Keeps the stint log of a team race by closing a team's last stint, adding new ones and reading
 * who drove last. openStintOf decides what is still open, and both the driver change and the end
 * of the race close through it and closeStint. The writes run through inOneTransaction, so a
 * failure part way leaves none of them when the transaction is its own. closeStintsAtRotationEnd
 * only decides whether the race is over and gathers the teams for closeOpenStints.
 */
#include "TeamStints.h"

#include "Database.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace vk::corrections {

namespace {

// The team's last stint (highest Conta) when it has no end yet.
Result<QVariant> openStintOf(Database& db, int64_t team)
{
    // Only the row with the highest Conta counts: an older stint without an end is not found once
    // a later one exists.
    auto last = db.query(QStringLiteral("SELECT Conta, horasortida FROM HistorialEquips WHERE CodiEquip = ? "
                                        "ORDER BY Conta DESC LIMIT 1"),
                         {QVariant::fromValue<qlonglong>(team)});
    if (!last.ok()) return last.status();
    QSqlQuery& q = *last;
    // An invalid QVariant stands for no open stint, whether the team has no row or its last one is
    // closed. Callers test isValid() before they use the Conta.
    if (!q.next() || !q.value(1).isNull()) return QVariant();
    return q.value(0);
}

Status closeStint(Database& db, const QVariant& conta, const QDateTime& now, const QVariant& successor)
{
    return db.exec(QStringLiteral("UPDATE HistorialEquips SET horasortida = ?, CodiPilotE = ? WHERE Conta = ?"),
                   {now, successor, conta});
}

// `work` in one transaction: the caller's, when one is open (a step of the
// race file's journal), else its own.
Status inOneTransaction(Database& db, const std::function<Status()>& work)
{
    // A transaction that was already open is left for its owner to commit or roll back, so the
    // caller must pass a failure on.
    return db.inTransaction() ? work() : db.transaction(work);
}

}  // namespace

Status recordDriverChange(Database& db, const DriverChange& c, const QDateTime& now)
{
    if (c.team < 1 || c.pilot < 1)
        return Status::fail(err::InvalidProcedure, QStringLiteral("A driver change needs a team and a driver"));
    const QVariant team = QVariant::fromValue<qlonglong>(c.team);
    const QVariant pilot = QVariant::fromValue<qlonglong>(c.pilot);
    return inOneTransaction(db, [&]() -> Status {
        if (c.onTrack) {
            // The close comes before the insert because openStintOf looks at the last stint, which
            // would otherwise be the new one. The same driver named again also ends one stint and
            // begins another.
            auto open = openStintOf(db, c.team);
            if (!open.ok()) return open.status();
            if (open->isValid())
                if (Status st = closeStint(db, *open, now, pilot); !st.ok()) return st;
            if (Status st = db.exec(QStringLiteral("INSERT INTO HistorialEquips (CodiEquip, codipilots, horaentrada) "
                                                   "VALUES (?, ?, ?)"),
                                    {team, pilot, now});
                !st.ok())
                return st;
        }
        // Crediting laps does not depend on onTrack. The team's code is matched against CodiPilot
        // and the driver goes into Pilot: team 3, driver 12, run 7 and heat 2 set Pilot to 12 on
        // team 3's laps of that run and heat.
        if (!c.reattribute || !c.run) return {};
        return db.exec(QStringLiteral("UPDATE Historial SET Pilot = ? WHERE Run = ? AND CodiPilot = ? AND Manga = ?"),
                       {pilot, *c.run, team, c.heat});
    });
}

Status closeOpenStints(Database& db, const std::vector<int64_t>& teams, const QDateTime& now)
{
    return inOneTransaction(db, [&]() -> Status {
        for (int64_t team : teams) {
            if (team < 1) continue;
            auto open = openStintOf(db, team);
            if (!open.ok()) return open.status();
            if (!open->isValid()) continue;
            // There is no next driver here, so the successor is passed as an invalid QVariant. A
            // team listed twice does no harm, as its stint is already closed the second time.
            if (Status st = closeStint(db, *open, now, QVariant()); !st.ok()) return st;
        }
        return {};
    });
}

Status closeStintsAtRotationEnd(Database& db, const std::vector<int64_t>& teams, int heat, const QDateTime& now)
{
    auto total = db.scalar(QStringLiteral("SELECT totalmangas FROM Config"));
    if (!total.ok()) return total.status();
    // A race whose number of heats is not known has not ended.
    if (total->isNull() || total->toLongLong() < 1 || heat < total->toLongLong()) return {};
    // Reached only in the last heat or past it: with totalmangas 8, heat 7 has already returned
    // and heat 8 goes on.
    std::vector<int64_t> all = teams;
    auto q = db.query(QStringLiteral("SELECT DISTINCT CodiEquip FROM HistorialEquips WHERE CodiEquip IS NOT NULL"));
    if (!q.ok()) return q.status();
    while (q->next()) all.push_back(q->value(0).toLongLong());
    // std::unique drops only neighbouring duplicates, so the list is sorted first: 3, 1 with 1, 2,
    // 3 from the log becomes 1, 2, 3.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return closeOpenStints(db, all, now);
}

Result<std::map<int64_t, int64_t>> currentDrivers(Database& db)
{
    std::map<int64_t, int64_t> drivers;
    auto tables = db.tableNames();
    if (!tables.ok()) return tables.status();
    // The table is looked for first so that a file without it gives an empty map and not a query
    // error.
    if (!tables->contains(QStringLiteral("HistorialEquips"), Qt::CaseInsensitive)) return drivers;
    // The last stint of each team, open or not: a stint a heat's end closed
    // (as files of earlier versions have it) still names who drove last.
    auto last = db.query(QStringLiteral("SELECT h.CodiEquip, h.codipilots FROM HistorialEquips h WHERE "
                                        "h.Conta = (SELECT MAX(l.Conta) FROM HistorialEquips l WHERE l.CodiEquip = h.CodiEquip)"));
    if (!last.ok()) return last.status();
    QSqlQuery& q = *last;
    // A stint with no driver code above 0 leaves its team out of the map, so callers must expect a
    // missing team.
    while (q.next())
        if (!q.value(0).isNull() && q.value(1).toLongLong() > 0) drivers[q.value(0).toLongLong()] = q.value(1).toLongLong();
    return drivers;
}

}  // namespace vk::corrections
