#include "TeamStints.h"

#include "Database.h"

#include <QSqlQuery>

namespace vk::corrections {

namespace {

// The team's last stint (highest Conta) when it has no end yet.
Result<QVariant> openStintOf(Database& db, int64_t team)
{
    auto last = db.query(QStringLiteral("SELECT Conta, horasortida FROM HistorialEquips WHERE CodiEquip = ? "
                                        "ORDER BY Conta DESC LIMIT 1"),
                         {QVariant::fromValue<qlonglong>(team)});
    if (!last.ok()) return last.status();
    QSqlQuery& q = *last;
    if (!q.next() || !q.value(1).isNull()) return QVariant();
    return q.value(0);
}

Status closeStint(Database& db, const QVariant& conta, const QDateTime& now, const QVariant& successor)
{
    return db.exec(QStringLiteral("UPDATE HistorialEquips SET horasortida = ?, CodiPilotE = ? WHERE Conta = ?"),
                   {now, successor, conta});
}

}  // namespace

Status recordDriverChange(Database& db, const DriverChange& c, const QDateTime& now)
{
    if (c.team < 1 || c.pilot < 1)
        return Status::fail(err::InvalidProcedure, QStringLiteral("A driver change needs a team and a driver"));
    const QVariant team = QVariant::fromValue<qlonglong>(c.team);
    const QVariant pilot = QVariant::fromValue<qlonglong>(c.pilot);
    return db.transaction([&]() -> Status {
        if (c.onTrack) {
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
        if (!c.reattribute) return {};
        return db.exec(QStringLiteral("UPDATE Historial SET Pilot = ? WHERE CambioCarril = ? AND CodiPilot = ? AND Manga = ?"),
                       {pilot, c.segment, team, c.heat});
    });
}

Status closeOpenStints(Database& db, const std::vector<int64_t>& teams, const QDateTime& now)
{
    return db.transaction([&]() -> Status {
        for (int64_t team : teams) {
            if (team < 1) continue;
            auto open = openStintOf(db, team);
            if (!open.ok()) return open.status();
            if (!open->isValid()) continue;
            if (Status st = closeStint(db, *open, now, QVariant()); !st.ok()) return st;
        }
        return {};
    });
}

Result<std::map<int64_t, int64_t>> openStintDrivers(Database& db)
{
    std::map<int64_t, int64_t> drivers;
    auto tables = db.tableNames();
    if (!tables.ok()) return tables.status();
    if (!tables->contains(QStringLiteral("HistorialEquips"), Qt::CaseInsensitive)) return drivers;
    auto open = db.query(QStringLiteral("SELECT h.CodiEquip, h.codipilots FROM HistorialEquips h WHERE h.horasortida IS NULL "
                                        "AND h.Conta = (SELECT MAX(l.Conta) FROM HistorialEquips l WHERE l.CodiEquip = h.CodiEquip)"));
    if (!open.ok()) return open.status();
    QSqlQuery& q = *open;
    while (q.next())
        if (!q.value(0).isNull()) drivers[q.value(0).toLongLong()] = q.value(1).toLongLong();
    return drivers;
}

}  // namespace vk::corrections
