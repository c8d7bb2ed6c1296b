// A committed lap survives a killed program; the working folder is set up
// without touching what exists.
#include "DbTestUtil.h"
#include "RaceFiles.h"
#include "Recordset.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <thread>
#include "DiskSync.h"

// This file's own names, apart from those of the files compiled with it.
namespace durability_test {

using namespace vk;
using namespace vk::test;

namespace {
// A new race file of the folder, opened.
Result<std::shared_ptr<Database>> openNewRace(DbFolder& folder, const QString& name)
{
    auto created = RaceFiles(folder.dir.path()).createRaceDatabase(name, RaceTemplate::CarreraVPT);
    if (!created.ok()) return created.error();
    return Database::open(created->path);
}
}  // namespace

TEST(Durability, RaceFilesUseWriteAheadLoggingWithFullSync)
{
    DbFolder folder;
    auto db = openNewRace(folder, QStringLiteral("W"));
    ASSERT_TRUE(db.ok());
    EXPECT_EQ((*db)->scalar(QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("wal"));
    EXPECT_EQ((*db)->scalar(QStringLiteral("PRAGMA synchronous"))->toInt(), 2);  // FULL
    // A template itself is a single file (copied as it is).
    auto tpl = Database::open(folder.path(QStringLiteral("bases/carreravpt.mdb")));
    ASSERT_TRUE(tpl.ok());
    tpl->reset();
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("bases/carreravpt.mdb-wal"))));
}

// Laps written by the race's own lap writer, committed as a race commits
// them (on the disk from the file's own thread), and as they are committed
// once that thread has failed (each commit waits for the disk).
class KilledWriter : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Durability, KilledWriter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Lazy" : "Waiting"; });

TEST_P(KilledWriter, CommittedLapsSurviveAKilledProgram)
{
    DbFolder folder;
    auto created = RaceFiles(folder.dir.path()).createRaceDatabase(QStringLiteral("Kill"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(created.ok());
    QProcess writer;
    QStringList args{created->path, QStringLiteral("1000000")};
    if (!GetParam()) args << QStringLiteral("waiting");
    writer.start(QStringLiteral(VK_LAP_WRITER), args);
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray out;
    const QDeadlineTimer limit(120000);  // a guard against a stuck child, not a speed goal
    while (out.count('\n') < 400 && writer.state() == QProcess::Running && !limit.hasExpired()) {
        writer.waitForReadyRead(500);
        out += writer.readAllStandardOutput();
    }
    ASSERT_GE(out.count('\n'), 400) << writer.readAllStandardError().toStdString();
    writer.kill();  // SIGKILL in the middle of the stream
    ASSERT_TRUE(writer.waitForFinished());
    out += writer.readAllStandardOutput();

    int lastReported = 0;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty()) lastReported = std::max(lastReported, line.toInt());
    ASSERT_GE(lastReported, 400);

    auto db = Database::open(created->path);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ((*db)->scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
    auto q = (*db)->query(QStringLiteral("SELECT Vuelta, CodiPilot, Carril, Manga, Tiempo, tiempototal FROM Historial ORDER BY Vuelta"));
    ASSERT_TRUE(q.ok());
    int expected = 1;
    while (q->next()) {
        const int i = q->value(0).toInt();
        ASSERT_EQ(i, expected) << "laps must follow each other without a hole";
        EXPECT_EQ(q->value(1).toInt(), i % 7 + 1);
        EXPECT_EQ(q->value(2).toInt(), i % 4 + 1);
        EXPECT_EQ(q->value(3).toInt(), 1);
        EXPECT_EQ(q->value(4).toInt(), 10000 + i);
        EXPECT_EQ(q->value(5).toLongLong(), qlonglong(i) * 37);
        ++expected;
    }
    const int rows = expected - 1;
    // Every reported lap is there; at most the one being written when the
    // kill came is there unreported.
    EXPECT_GE(rows, lastReported);
    EXPECT_LE(rows, lastReported + 1);
}

TEST(Durability, LazyCommitsReachTheDiskFromTheFilesOwnThread)
{
    DbFolder folder;
    auto db = openNewRace(folder, QStringLiteral("Lazy"));
    ASSERT_TRUE(db.ok());
    Database& d = **db;
    EXPECT_EQ(d.diskSync(), nullptr);
    const QString insert = QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo) VALUES (1, ?, 1, 5000)");
    for (int i = 1; i <= 300; ++i) {
        Database::LazyCommits outer(d);
        Database::LazyCommits inner(d);  // scopes nest
        ASSERT_TRUE(d.exec(insert, {i}).ok());
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA synchronous"))->toInt(), 0);  // OFF inside
    }
    // Outside the scopes every other commit waits for the disk as before.
    EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA synchronous"))->toInt(), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA wal_autocheckpoint"))->toInt(), 0);
    ASSERT_NE(d.diskSync(), nullptr);
    EXPECT_TRUE(d.waitSynced(60000));  // a guard against a stuck thread, not a speed goal
    EXPECT_GT(d.diskSync()->flushes(), 0u);
    EXPECT_FALSE(d.diskSync()->failed());

    // The thread also copies the log back into the file: once it has made a
    // checkpoint after the last lap, no frame is left to copy.
    const uint64_t before = d.diskSync()->checkpoints();
    const QDeadlineTimer limit(60000);
    while (d.diskSync()->checkpoints() < before + 2 && !limit.hasExpired()) QThread::msleep(20);
    ASSERT_GE(d.diskSync()->checkpoints(), before + 2);
    auto q = d.query(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    ASSERT_TRUE(q.ok() && q->next());
    EXPECT_EQ(q->value(1).toInt(), q->value(2).toInt()) << "frames in the log not yet copied into the file";
    q->finish();

    // A transaction keeps its own rule: no lazy commit inside it.
    ASSERT_TRUE(d.begin().ok());
    {
        Database::LazyCommits lazy(d);
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA synchronous"))->toInt(), 2);
    }
    ASSERT_TRUE(d.commit().ok());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Historial"))->toInt(), 300);
}

// A file whose owner is never let go (a window left for a later delete)
// keeps its disk thread until the process exits: the exit stops the thread
// before the database driver's own state goes, and the process ends well
// whatever the thread was doing.
TEST(Durability, AFileNeverLetGoEndsItsDiskThreadBeforeTheExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 5; ++round) {
        EXPECT_EXIT(
            {
                DbFolder folder;
                auto db = openNewRace(folder, QStringLiteral("Left"));
                if (!db.ok()) std::_Exit(3);
                auto* kept = new std::shared_ptr<Database>(*db);  // never let go
                const QString insert =
                    QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo) VALUES (1, ?, 1, 5000)");
                for (int i = 1; i <= 400; ++i) {
                    Database::LazyCommits lazy(**kept);
                    if (!(*kept)->exec(insert, {i}).ok()) std::_Exit(4);
                }
                // The disk thread kept at work through the exit: checkpoints
                // asked for one after the other.
                DiskSync* sync = (*kept)->diskSync();
                if (!sync) std::_Exit(5);
                new std::thread([sync] {
                    for (;;) sync->catchUp(50);
                });
                QThread::msleep(20);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << round;
    }
}

// Laps that come without a pause grow the log; the disk thread copies it
// into the file at the first moment without commits, the next lap starts
// the log again and its file is cut back to its limit.
TEST(Durability, TheLogStartsAgainAndShrinksAfterABurstOfLaps)
{
    DbFolder folder;
    auto db = openNewRace(folder, QStringLiteral("Burst"));
    ASSERT_TRUE(db.ok());
    Database& d = **db;
    const int64_t limitBytes = 16 * 1024 * 1024;
    EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA journal_size_limit"))->toLongLong(), limitBytes);
    const QString log = d.path() + QStringLiteral("-wal");
    const QString insert = QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Manga, CambioCarril) "
                                          "VALUES (?, ?, 1, 5000, 1, 0)");
    int lap = 0;
    auto writeLap = [&] {
        ++lap;
        Database::LazyCommits lazy(d);
        return d.exec(insert, {lap % 40 + 1, lap}).ok();
    };
    // A burst: the laps keep coming until the log is well beyond its limit
    // (the thread may copy some of it meanwhile; the log cannot start again
    // while commits follow each other).
    while (QFileInfo(log).size() < limitBytes + 4 * 1024 * 1024 && lap < 100000) ASSERT_TRUE(writeLap());
    ASSERT_GE(QFileInfo(log).size(), limitBytes + 4 * 1024 * 1024);
    ASSERT_NE(d.diskSync(), nullptr);
    // The pause: the thread's next checkpoint copies the whole log.
    const QDeadlineTimer limit(60000);  // a guard against a stuck thread, not a speed goal
    const uint64_t before = d.diskSync()->checkpoints();
    while (!(d.diskSync()->checkpoints() > before && d.diskSync()->logFrames() == 0) && !limit.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(d.diskSync()->logFrames(), 0) << "the log was not wholly copied into the file in the pause";
    // The next lap starts the log again and cuts its file back (or one soon
    // after it, should the thread be reading the file at that moment; on a
    // loaded machine that moment can last).
    ASSERT_TRUE(writeLap());
    for (const QDeadlineTimer guard(20000); QFileInfo(log).size() > limitBytes && !guard.hasExpired();) {
        QThread::msleep(20);
        ASSERT_TRUE(writeLap());
    }
    EXPECT_LE(QFileInfo(log).size(), limitBytes);
    ASSERT_TRUE(d.waitSynced(60000));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Historial"))->toInt(), lap);
}

// The full disk the tests give a race file: every statement that would
// change it fails as SQLite fails it on a full disk, on every connection and
// through a recordset too, before it changes anything; reads go on; once
// the disk has room again the writes go through.
TEST(Durability, AFullDiskFailsEveryWriteOfTheFileUntilItHasRoomAgain)
{
    DbFolder folder;
    auto db = openNewRace(folder, QStringLiteral("F"));
    ASSERT_TRUE(db.ok());
    auto other = openNewRace(folder, QStringLiteral("G"));
    ASSERT_TRUE(other.ok());
    const QString path = (*db)->path();
    ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta) VALUES (1, 1)")).ok());

    Database::failWritesTo(path, Database::diskFull());
    auto second = Database::open(path);
    ASSERT_TRUE(second.ok()) << "a full disk still opens the file";
    for (const QString& sql : {QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta) VALUES (1, 2)"),
                               QStringLiteral("  update Historial SET Vuelta = 5"), QStringLiteral("DELETE FROM Historial"),
                               QStringLiteral("CREATE TABLE t (a INTEGER)")}) {
        for (Database* d : {db->get(), second->get()}) {
            const Status s = d->exec(sql);
            ASSERT_FALSE(s.ok()) << sql.toStdString();
            EXPECT_EQ(s.error().number, err::DiskFullDb);
        }
    }
    EXPECT_FALSE((*db)->Execute(QStringLiteral("Delete * from Historial")).ok());
    EXPECT_EQ((*db)->scalar(QStringLiteral("SELECT COUNT(*) FROM Historial"))->toInt(), 1) << "nothing changed, reads go on";
    Recordset rs;
    ASSERT_TRUE(rs.open(*second, QStringLiteral("Historial")).ok());
    ASSERT_TRUE(rs.AddNew().ok());
    ASSERT_TRUE(rs.setField(QStringLiteral("Vuelta"), 9).ok());
    const Status update = rs.Update();
    ASSERT_FALSE(update.ok());
    EXPECT_EQ(update.error().number, err::DiskFullDb);
    EXPECT_TRUE((*other)->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta) VALUES (1, 1)")).ok())
        << "another file has its own disk";

    Database::failWritesTo(path, std::nullopt);
    EXPECT_TRUE((*db)->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta) VALUES (1, 2)")).ok());
    EXPECT_EQ((*second)->scalar(QStringLiteral("SELECT COUNT(*) FROM Historial"))->toInt(), 2);
}

TEST(WorkFolder, SetupCreatesOnlyWhatIsMissing)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("work"));
    auto first = WorkFolder::setup(dir);
    ASSERT_TRUE(first.ok()) << str(first.status());
    EXPECT_EQ(first->created.size(), 7);
    for (const char* rel : {"slot.mdb", "bases/carreravpt.mdb", "bases/CarreraVET.mdb", "bases/entrena.mdb", "data"})
        EXPECT_TRUE(QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(rel))) << rel;
    EXPECT_TRUE(WorkFolder::checkMasterDatabase(dir).ok());

    // Existing files are never touched, not even one that is no database.
    QFile junk(dir + QStringLiteral("/slot.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not a database");
    junk.close();
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/bases/entrena.mdb")));
    auto second = WorkFolder::setup(dir);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->created, QStringList{QDir::cleanPath(dir + QStringLiteral("/bases/entrena.mdb"))});
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    EXPECT_EQ(junk.readAll(), QByteArray("not a database"));
    EXPECT_EQ(Database::open(dir + QStringLiteral("/slot.mdb")).error().number, err::Corrupt);
    EXPECT_TRUE(QDir(dir + QStringLiteral("/bases")).entryList(QDir::Hidden | QDir::Files).size() == 3);
}

TEST(WorkFolder, MissingMasterDatabaseIsReportedWithItsFullPath)
{
    QTemporaryDir tmp;
    const QString full = QDir::cleanPath(tmp.path() + QStringLiteral("/slot.mdb"));
    const Status s = WorkFolder::checkMasterDatabase(tmp.path());
    EXPECT_EQ(s.error().number, err::FileNotFoundDb);
    EXPECT_TRUE(s.error().description.contains(full)) << str(s);
    EXPECT_TRUE(WorkFolder::missingMasterText(1, tmp.path()).contains(full));
    EXPECT_TRUE(WorkFolder::missingMasterText(2, tmp.path()).contains(full));
    EXPECT_NE(WorkFolder::missingMasterText(1, tmp.path()), WorkFolder::missingMasterText(2, tmp.path()));
    // Opening it never creates it.
    EXPECT_EQ(Database::open(full).error().number, err::FileNotFoundDb);
    EXPECT_FALSE(QFileInfo::exists(full));
}

}  // namespace durability_test
