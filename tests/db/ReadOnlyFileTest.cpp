// A database file that cannot be written: the file, or the folder where its
// log files are made, read-only. Every failure it causes names the file and
// says what it is; a connection opened on it while it could not be written
// takes writes again once it can (checkWritable opens it again), and the
// recordsets over it go on reading and writing.
//
// File modes do not stop root: the tests run as the user "nobody" when root
// runs them (test::AsAnotherUser).
#include "DbTestUtil.h"
#include "FileErrors.h"
#include "RaceFiles.h"
#include "Recordset.h"

#include <QFile>
#include <QFileInfo>

// This file's own names, apart from those of the files compiled with it.
namespace read_only_file_test {

using namespace vk;
using vk::test::str;

namespace {

// A race file in a folder of its own, made by "nobody" when root runs the
// test; the folder is made read-only and writable again by the test.
struct RaceFolder {
    test::AsAnotherUser user;
    QTemporaryDir dir;
    QString path;
    RaceFolder()
    {
        EXPECT_TRUE(test::makeWorkFolder(dir.path()));
        auto made = RaceFiles(dir.path()).createRaceDatabase(QStringLiteral("R"), RaceTemplate::CarreraVPT);
        EXPECT_TRUE(made.ok());
        if (made.ok()) path = made->path;
    }
    ~RaceFolder() { writable(true); }
    void writable(bool on) { EXPECT_TRUE(test::setFolderWritable(QFileInfo(path).absolutePath(), on)); }
    int pilots()
    {
        auto db = Database::open(path);
        if (!db.ok()) return -1;
        auto v = (*db)->scalar(QStringLiteral("SELECT COUNT(*) FROM PilotsCursa"));
        return v.ok() ? v->toInt() : -1;
    }
};

const QString kInsert = QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom) VALUES (?, ?)");

}  // namespace

TEST(ReadOnlyFile, AConnectionOpenedWhileTheFileCouldNotBeWrittenTakesWritesOnceItCan)
{
    RaceFolder f;
    {
        // The file left as a killed program leaves it: with its log files.
        auto first = Database::open(f.path);
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE((*first)->exec(kInsert, {1, QStringLiteral("Ana")}).ok());
        f.writable(false);
        auto db = Database::shared(f.path);
        ASSERT_TRUE(db.ok()) << str(db.status());
        first->reset();

        // Read, but not written: every write says which file, and what it is.
        Recordset pilots;
        ASSERT_TRUE(pilots.open(*db, QStringLiteral("PilotsCursa")).ok());
        ASSERT_EQ(pilots.RecordCount(), 1);
        const Status refused = (*db)->exec(kInsert, {2, QStringLiteral("Bea")});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().number, err::ReadOnlyDb);
        EXPECT_EQ(refused.error().description, readOnlyFile(f.path).description);
        ASSERT_TRUE(pilots.Edit().ok());
        ASSERT_TRUE(pilots.setField(QStringLiteral("Nom"), QStringLiteral("Ana María")).ok());
        const Status update = pilots.Update();
        EXPECT_EQ(update.error().number, err::ReadOnlyDb);
        EXPECT_EQ(update.error().description, readOnlyFile(f.path).description);
        pilots.CancelUpdate();
        const Status still = (*db)->checkWritable();
        EXPECT_EQ(still.error().number, err::ReadOnlyDb) << str(still);
        EXPECT_EQ((*db)->generation(), 0) << "nothing is opened again while the file cannot be written";

        // The folder can be written again: the same connection takes writes
        // once it is looked at again, and the recordset goes on.
        f.writable(true);
        EXPECT_FALSE((*db)->exec(kInsert, {2, QStringLiteral("Bea")}).ok()) << "opened for reading, it stays so";
        ASSERT_TRUE((*db)->checkWritable().ok());
        EXPECT_TRUE((*db)->exec(kInsert, {2, QStringLiteral("Bea")}).ok());
        ASSERT_TRUE(pilots.Edit().ok());
        ASSERT_TRUE(pilots.setField(QStringLiteral("Nom"), QStringLiteral("Ana María")).ok());
        EXPECT_TRUE(pilots.Update().ok());
    }
    EXPECT_EQ(f.pilots(), 2);
    EXPECT_EQ(test::queryRows(f.path, QStringLiteral("SELECT Nom FROM PilotsCursa ORDER BY Codi")),
              (QStringList{QStringLiteral("Ana María"), QStringLiteral("Bea")}));
}

// A file left whole, without its log files, in a folder that cannot be
// written cannot even be read (its log files cannot be made): the opening
// says so, naming the file.
TEST(ReadOnlyFile, AFileWhoseLogFilesCannotBeMadeIsToldByName)
{
    RaceFolder f;
    f.writable(false);
    auto db = Database::open(f.path);
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error().number, err::ReadOnlyDb);
    EXPECT_EQ(db.error().description, readOnlyFile(f.path).description);
}

// A file that takes writes is looked at without a trace, inside and outside
// a transaction.
TEST(ReadOnlyFile, AWritableFileIsLookedAtWithoutATrace)
{
    RaceFolder f;
    auto db = Database::shared(f.path);
    ASSERT_TRUE(db.ok());
    EXPECT_TRUE((*db)->checkWritable().ok());
    EXPECT_EQ((*db)->generation(), 0);
    ASSERT_TRUE((*db)->begin().ok());
    EXPECT_TRUE((*db)->checkWritable().ok());
    EXPECT_TRUE((*db)->exec(kInsert, {1, QStringLiteral("Ana")}).ok()) << "the transaction is still open";
    ASSERT_TRUE((*db)->commit().ok());
    db->reset();
    EXPECT_EQ(f.pilots(), 1);
}

}  // namespace read_only_file_test
