// A file replaced whole under the program's open connections: a copy is
// taken with everything committed, written aside, and renamed over the
// file while every connection to it is closed; they open again on the new
// file, and the recordsets over it go on reading and writing.
#include "DbTestUtil.h"
#include "RaceFiles.h"
#include "Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

// This file's own names, apart from those of the files compiled with it.
namespace file_replace_test {

using namespace vk;
using vk::test::DbFolder;
using vk::test::str;

namespace {
std::shared_ptr<Database> newRace(DbFolder& folder, const QString& name)
{
    auto created = RaceFiles(folder.dir.path()).createRaceDatabase(name, RaceTemplate::CarreraVPT);
    EXPECT_TRUE(created.ok());
    if (!created.ok()) return nullptr;
    auto db = Database::open(created->path);
    EXPECT_TRUE(db.ok());
    return db.ok() ? *db : nullptr;
}
int count(Database& db, const QString& table)
{
    auto v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return v.ok() ? v->toInt() : -1;
}
}  // namespace

TEST(FileReplace, ACopyWrittenAsideTakesThePlaceOfTheOpenFile)
{
    DbFolder folder;
    auto db = newRace(folder, QStringLiteral("R"));
    ASSERT_TRUE(db);
    auto shared = Database::shared(db->path());  // a second connection, as the data controls hold
    ASSERT_TRUE(shared.ok());
    const QString path = db->path();
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom) VALUES (1, 'Ana')")).ok());
    Recordset pilots;
    ASSERT_TRUE(pilots.open(*shared, QStringLiteral("PilotsCursa")).ok());
    ASSERT_EQ(pilots.RecordCount(), 1);
    ASSERT_TRUE(pilots.Edit().ok());  // a statement prepared on the old connection
    ASSERT_TRUE(pilots.setField(QStringLiteral("Nom"), QStringLiteral("Ana María")).ok());
    ASSERT_TRUE(pilots.Update().ok());

    // The copy holds what was committed, also what was still in the log.
    const QString copy = path + QStringLiteral(".copy");
    ASSERT_TRUE(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    ASSERT_TRUE(db->copyTo(copy).ok());
    EXPECT_FALSE(db->copyTo(copy).ok()) << "a copy never replaces a file";
    {
        auto aside = Database::openWithoutLog(copy);
        ASSERT_TRUE(aside.ok()) << str(aside.status());
        EXPECT_EQ((*aside)->scalar(QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("delete"));
        EXPECT_EQ((*aside)->scalar(QStringLiteral("SELECT Nom FROM PilotsCursa"))->toString(), QStringLiteral("Ana María"));
        ASSERT_TRUE((*aside)->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom) VALUES (2, 'Luis')")).ok());
    }
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-wal")));

    // A transaction open on the file keeps it where it is.
    ASSERT_TRUE(db->begin().ok());
    auto refused = Database::closeAll(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().number, err::FileInUse);
    EXPECT_TRUE(db->inTransaction());
    ASSERT_TRUE(db->rollback().ok());
    EXPECT_EQ(count(*db, QStringLiteral("PilotsCursa")), 1) << "the connections are open";

    {
        auto closed = Database::closeAll(path);
        ASSERT_TRUE(closed.ok()) << str(closed.status());
        EXPECT_TRUE(db->closedForReplacement());
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal"))) << "the log went into the file";
        ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    }  // the connections open again, on the new file
    EXPECT_FALSE(db->closedForReplacement());
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("wal"));
    EXPECT_EQ(count(*db, QStringLiteral("PilotsCursa")), 2);
    EXPECT_EQ(count(**shared, QStringLiteral("PilotsCursa")), 2);
    // The recordset prepares its statements anew on the new connection.
    ASSERT_TRUE(pilots.Edit().ok());
    ASSERT_TRUE(pilots.setField(QStringLiteral("Nom"), QStringLiteral("Ana")).ok());
    const Status updated = pilots.Update();
    ASSERT_TRUE(updated.ok()) << str(updated);
    ASSERT_TRUE(pilots.Requery().ok());
    EXPECT_EQ(pilots.RecordCount(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Nom FROM PilotsCursa WHERE Codi = 1"))->toString(), QStringLiteral("Ana"));
    EXPECT_EQ(Database::open(path).value()->scalar(QStringLiteral("SELECT COUNT(*) FROM PilotsCursa"))->toInt(), 2);
}

// A log that the last close could not copy into the file (another program
// reads it) holds commits the file lacks: the file is not put aside.
TEST(FileReplace, AFileWhoseLogStaysIsNotClosedForReplacement)
{
    DbFolder folder;
    auto db = newRace(folder, QStringLiteral("L"));
    ASSERT_TRUE(db);
    const QString path = db->path();
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom) VALUES (1, 'Ana')")).ok());
    // Another program's reader, outside this program's connections.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    other.setDatabaseName(path);
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM PilotsCursa")) && q.next());
    }
    auto closed = Database::closeAll(path);
    EXPECT_FALSE(closed.ok());
    EXPECT_FALSE(db->closedForReplacement()) << "open again at once";
    EXPECT_EQ(count(*db, QStringLiteral("PilotsCursa")), 1);
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
}

}  // namespace file_replace_test
