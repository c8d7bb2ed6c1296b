// A disk that refuses a write (full, or failing) is told by the file it
// holds, in words the operator understands, never by the statement that met
// it: whether the platform's own database said so or the tests' full disk
// under the file did.
#include "DbTestUtil.h"
#include "FileErrors.h"
#include "Recordset.h"

#include <QDir>

// This file's own names, apart from those of the files compiled with it.
namespace disk_fault_test {

using namespace vk;
using vk::test::str;

TEST(DiskFault, AFullDiskIsToldByItsFileNeverByTheStatement)
{
    test::DbFolder f;
    const QString path = f.path(QStringLiteral("R.mdb"));
    ASSERT_TRUE(Database::create(path).ok());
    auto db = Database::open(path);
    ASSERT_TRUE(db.ok()) << str(db.status());
    ASSERT_TRUE((*db)->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Big (v TEXT)")).ok());
    const QString whole = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // The file can grow no more: SQLite's own "database or disk is full".
    auto pages = (*db)->scalar(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.ok());
    ASSERT_TRUE((*db)->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages->toInt())).ok());
    const QString big(8000, QLatin1Char('x'));
    Status platform;
    for (int i = 0; i < 50 && platform.ok(); ++i)
        platform = (*db)->exec(QStringLiteral("INSERT INTO Big (v) VALUES (?)"), {big});
    // The tests' full disk under the file.
    Database::failWritesTo(path, Database::diskFull());
    const Status seam = (*db)->exec(QStringLiteral("UPDATE Big SET v = 'y'"));
    Recordset rs;
    Status edited = rs.open(*db, QStringLiteral("SELECT * FROM Big"));
    if (edited.ok()) edited = rs.AddNew();
    if (edited.ok()) edited = rs.setField(QStringLiteral("v"), QStringLiteral("z"));
    if (edited.ok()) edited = rs.Update();
    Database::failWritesTo(path, std::nullopt);

    const struct {
        const char* what;
        Status status;
    } cases[] = {{"the platform's", platform}, {"the tests' seam", seam}, {"a recordset's update", edited}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.status.ok());
        EXPECT_EQ(c.status.error().number, err::DiskFullDb) << str(c.status);
        EXPECT_EQ(c.status.error().description, diskFaultText(2, err::DiskFullDb, path)) << str(c.status);
        EXPECT_TRUE(c.status.error().description.contains(QLatin1Char('\'') + whole + QLatin1Char('\'')));
        for (const char* sql : {"INSERT", "UPDATE", "SELECT", "Big", "["})
            EXPECT_FALSE(c.status.error().description.contains(QLatin1String(sql))) << sql;
    }
}

}  // namespace disk_fault_test
