/*
 * Answers questions about the codes and races in the database, and deletes a race or a pilot
 * together with the references to it. Failures go back to the caller as Status or Result values
 * and nothing is shown here. Each deletion clears the references and removes the control's current
 * row inside one transaction, so a failure in either step undoes both.
 */
#include "SaveData.h"

#include "DataAccess.h"
#include "DataControl.h"
#include "Database.h"

namespace vk {

Result<int64_t> largestCode(DataControl* c)
{
    if (!c) return Status::fail(err::NoCurrentRecord, QStringLiteral("No data control"));
    Recordset* rs = c->recordset();
    // The recordset only supplies the table's name; the query below runs on the table itself and
    // does not depend on the current row.
    if (!rs->isOpen() || rs->tableName().isEmpty())
        return Status::fail(err::DatabaseNotFound, QStringLiteral("No table behind '%1'.").arg(c->objectName()));
    auto db = c->openDatabase();
    if (!db.ok()) return db.status();
    auto v = (*db)->scalar(QStringLiteral("SELECT MAX(Codi) FROM ") + quoteName(rs->tableName()));
    if (!v.ok()) return v.status();
    // MAX gives NULL when the table has no codes, which becomes 0; codes 3, 7 and 5 give 7.
    return v->isNull() ? int64_t(0) : int64_t(v->toLongLong());
}

namespace {

// A column of another table that holds codes of the master table asked about. A reference left out
// of namesOfCode makes codesInUse miss the codes found only there.
struct CodeName {
    const char* table;
    const char* column;
};

// Who names the code of each master table by its number. Clubs, cars and
// tracks are named by their names, never by their codes.
std::vector<CodeName> namesOfCode(const QString& table)
{
    if (table.compare(QStringLiteral("Pilots"), Qt::CaseInsensitive) == 0)
        return {{"PilotsEquip", "CodiPilot"}, {"PilotsCampeonat", "Codi"}};
    if (table.compare(QStringLiteral("Equips"), Qt::CaseInsensitive) == 0) return {{"PilotsEquip", "CodiEquip"}};
    return {};
}

Result<std::shared_ptr<Database>> databaseOf(DataControl* c)
{
    if (!c) return Status::fail(err::NoCurrentRecord, QStringLiteral("No data control"));
    return c->openDatabase();
}

}  // namespace

Result<std::vector<int64_t>> codesInUse(DataControl* c)
{
    if (!c) return Status::fail(err::NoCurrentRecord, QStringLiteral("No data control"));
    Recordset* rs = c->recordset();
    if (!rs->isOpen() || rs->tableName().isEmpty())
        return Status::fail(err::DatabaseNotFound, QStringLiteral("No table behind '%1'.").arg(c->objectName()));
    auto db = c->openDatabase();
    if (!db.ok()) return db.status();
    // UNION adds the codes other tables still name and drops duplicates: pilots 1 and 2 with a
    // PilotsEquip row naming 5 give 1, 2 and 5. No order is asked for, so callers must not count
    // on one.
    QString sql = QStringLiteral("SELECT Codi FROM ") + quoteName(rs->tableName());
    for (const CodeName& n : namesOfCode(rs->tableName()))
        sql += QStringLiteral(" UNION SELECT %1 FROM %2")
                   .arg(quoteName(QString::fromLatin1(n.column)), quoteName(QString::fromLatin1(n.table)));
    auto q = (*db)->query(sql);
    if (!q.ok()) return q.status();
    std::vector<int64_t> codes;
    // A NULL would otherwise be read as code 0.
    while (q->next())
        if (!q->value(0).isNull()) codes.push_back(q->value(0).toLongLong());
    return codes;
}

// Three outcomes to keep apart: an error, no value when the race does not exist, and an empty
// string when it exists but belongs to no championship. The slot check of a championship relies on
// the difference.
Result<std::optional<QString>> raceChampionship(DataControl* c, const QString& name)
{
    auto db = databaseOf(c);
    if (!db.ok()) return db.status();
    auto q = (*db)->query(QStringLiteral("SELECT COALESCE(NomCampeonat, '') FROM Curses WHERE NomCursa = ?"), {name});
    if (!q.ok()) return q.status();
    if (!q->next()) return std::optional<QString>();
    return std::optional<QString>(q->value(0).toString());
}

Status deleteRace(DataControl* races)
{
    // Read before the transaction, while the current row still exists.
    auto name = dc::field(races, QStringLiteral("NomCursa"));
    if (!name.ok()) return name.status();
    auto db = databaseOf(races);
    if (!db.ok()) return db.status();
    return (*db)->transaction([&]() -> Status {
        if (!name->toString().isEmpty()) {
            for (int n = 1; n <= 10; ++n) {
                // A column name cannot be a bound parameter, so it is put into the text while the
                // race name is bound. For n = 3 the statement clears NomCursa3 where it holds this
                // race.
                const QString slot = QStringLiteral("NomCursa%1").arg(n);
                Status s = (*db)->exec(QStringLiteral("UPDATE Campeonats SET %1 = '' WHERE %1 = ?").arg(slot),
                                       {name->toString()});
                if (!s.ok()) return s;
            }
        }
        return dc::deleteCurrent(races);
    });
}

Status deletePilot(DataControl* pilots)
{
    auto code = dc::field(pilots, QStringLiteral("Codi"));
    if (!code.ok()) return code.status();
    auto db = databaseOf(pilots);
    if (!db.ok()) return db.status();
    return (*db)->transaction([&]() -> Status {
        // A NULL code would convert to 0 and delete the team rows of code 0. Rows of
        // PilotsCampeonat are not cleared here, and codesInUse goes on counting their codes.
        if (!code->isNull()) {
            Status s = (*db)->exec(QStringLiteral("DELETE FROM PilotsEquip WHERE CodiPilot = ?"), {code->toLongLong()});
            if (!s.ok()) return s;
        }
        return dc::deleteCurrent(pilots);
    });
}

Status refreshKeeping(DataControl* c, const QString& keyField, const QVariant& key)
{
    if (Status s = dc::refresh(c); !s.ok()) return s;
    // Without a key, as after a failed save of a new championship, the control stays where the
    // refresh left it.
    if (!key.isValid() || key.toString().isEmpty() || dc::isEmpty(c)) return {};
    auto found = dc::findFirstEqual(c, keyField, key);
    return found.ok() ? Status() : found.status();
}

}  // namespace vk
