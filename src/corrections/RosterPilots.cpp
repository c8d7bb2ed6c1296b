/*
 * Reads and extends the race's pilot table, with the dorsal as the key for every lookup. addPilot
 * calls dorsalTaken inside its own transaction, so the check and the insert stand or fall
 * together.
 */
#include "RosterPilots.h"

#include "Database.h"

#include <QSqlQuery>

namespace vk::corrections {

Result<bool> dorsalTaken(Database& db, qlonglong codi)
{
    auto found = db.scalar(QStringLiteral("SELECT count(*) FROM PilotsCursa WHERE Codi = ?"), {codi});
    if (!found.ok()) return found.error();
    return found->toLongLong() != 0;
}

Result<bool> addPilot(Database& db, const NewPilot& p)
{
    if (!dorsalUsable(p.codi))
        return ErrorInfo{err::InvalidProcedure, QStringLiteral("Dorsal %1 cannot be a pilot's.").arg(p.codi)};
    bool taken = false;
    // A taken dorsal has to leave the lambda as a failure to get the rollback, so the flag tells
    // it from a real database error and is tested before st.
    const Status st = db.transaction([&]() -> Status {
        auto t = dorsalTaken(db, p.codi);
        if (!t.ok()) return t.status();
        if (*t) {
            taken = true;
            return Status::fail(err::InvalidProcedure, QStringLiteral("taken"));  // rolls back: nothing written
        }
        // Without a team both team columns stay out of the insert, and nomEquip is ignored.
        if (p.codiEquip)
            return db.exec(
                QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip) VALUES (?, ?, ?, ?, ?)"),
                {p.codi, p.nom, p.cognoms, *p.codiEquip, p.nomEquip});
        return db.exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (?, ?, ?)"),
                       {p.codi, p.nom, p.cognoms});
    });
    if (taken) return false;
    if (!st.ok()) return st.error();
    return true;
}

Result<QString> driverName(Database& db, qlonglong codi)
{
    auto q = db.query(QStringLiteral("SELECT Nom, Cognoms FROM PilotsCursa WHERE Codi = ?"), {codi});
    if (!q.ok()) return q.error();
    // No row gives an empty name and not an error.
    if (!q->next()) return QString();
    return q->value(0).toString() + QLatin1Char(' ') + q->value(1).toString();
}

}  // namespace vk::corrections
