// Race database files: names, templates by kind, per-lane columns, and
// never losing a file that holds results.
#include "DataControl.h"
#include "DbTestUtil.h"
#include "RaceFiles.h"
#include "Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

// This file's own names, apart from those of the files compiled with it.
namespace race_files_test {

using namespace vk;
using namespace vk::test;

TEST(RaceFiles, OnlySafeNamesReachTheFileSystem)
{
    // Accented Latin letters, digits, blanks, commas, hyphens and inner dots pass. The # is taken
    // only as the last character after at least one other, as the stored names of quick races end
    // in it: Final# passes, x#y and # alone do not. A leading dot, path separators, quotes,
    // wildcards and control characters are refused.
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"Final", true},
        {"Final#", true},
        {"Gran Premi 2024, 1a-prova", true},
        {"Àlex Peña Ç.1", true},
        {"v1.2", true},
        {"", false},
        {".hidden", false},
        {"..", false},
        {"../slot", false},
        {"a/b", false},
        {"a\\b", false},
        {"O'Brien", false},
        {"x#y", false},
        {"#", false},
        {"a\tb", false},
        {"a:b", false},
        {"a*b", false},
        {"Ωmega", false},
    };
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const auto path = files.raceDatabasePath(name);
        EXPECT_EQ(path.ok(), c.ok) << c.name;
        if (path.ok()) {
            // cleanPath folds the doubled slash of this join into one, the form in which
            // raceDatabasePath returns its path.
            EXPECT_EQ(path.value(), QDir::cleanPath(folder.path(QStringLiteral("data/")) + QLatin1Char('/') + name + QStringLiteral(".mdb")));
        } else {
            EXPECT_EQ(path.error().number, err::BadFileName);
            EXPECT_FALSE(RaceFiles::refusedNameText(1, name).isEmpty());
            EXPECT_FALSE(RaceFiles::refusedNameText(2, name).isEmpty());
        }
    }
    EXPECT_TRUE(RaceFiles::refusedNameText(2, QStringLiteral("a/b")).contains(QStringLiteral("\"/\"")));
    // A character beyond U+FFFF is named whole: itself, or its code.
    EXPECT_TRUE(RaceFiles::refusedNameText(1, QString::fromUtf8("Gol \U0001F600"))
                    .startsWith(QString::fromUtf8("El nombre de la carrera contiene el carácter \"\U0001F600\"")));
    // A character with no visible form is shown as its code, with at least four hex digits: the
    // tab becomes U+0009. One that can be seen, such as Ñ, stands for itself.
    EXPECT_EQ(RaceFiles::shownCharacter(U'\U000E0001'), "U+E0001");
    EXPECT_EQ(RaceFiles::shownCharacter(U'\t'), "U+0009");
    EXPECT_EQ(RaceFiles::shownCharacter(U'\u00D1'), QString::fromUtf8("\u00D1"));
    // Each character is allowed here; the length alone gets the name refused.
    EXPECT_FALSE(files.raceDatabasePath(QString(300, QLatin1Char('a'))).ok());
    // A race and a quick race of the same typed name live in two files.
    EXPECT_NE(*files.raceDatabasePath(QStringLiteral("Final")),
              *files.raceDatabasePath(RaceFiles::quickRaceStoredName(QStringLiteral("Final"))));
}

TEST(RaceFiles, EachKindGetsItsTemplate)
{
    // The two flags tell which template was really copied, since each stands for a table that only
    // one of the three templates holds. Kinds mapped to None get no race file at all.
    const struct {
        const char* kind;
        RaceTemplate t;
        bool teams;
        bool practice;
    } cases[] = {
        {"0", RaceTemplate::CarreraVPT, false, false}, {"7", RaceTemplate::CarreraVPT, false, false},
        {"Rapida", RaceTemplate::CarreraVPT, false, false}, {"rapida", RaceTemplate::CarreraVPT, false, false},
        {"2", RaceTemplate::CarreraVET, true, false},   {"6", RaceTemplate::Entrena, false, true},
        {"1", RaceTemplate::None, false, false},         {"3", RaceTemplate::None, false, false},
        {"4", RaceTemplate::None, false, false},         {"5", RaceTemplate::None, false, false},
        {"8", RaceTemplate::None, false, false},
    };
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const RaceTemplate t = RaceFiles::templateForStored(QLatin1String(c.kind));
        EXPECT_EQ(t, c.t);
        // A new name for each case, so that no earlier file is there to be replaced and backupPath
        // stays empty.
        const QString name = QStringLiteral("Race %1").arg(++n);
        auto created = files.createRaceDatabase(name, t);
        if (c.t == RaceTemplate::None) {
            EXPECT_EQ(created.error().number, err::InvalidProcedure);
            EXPECT_FALSE(QFileInfo::exists(*files.raceDatabasePath(name)));
            continue;
        }
        ASSERT_TRUE(created.ok()) << str(created.status());
        EXPECT_TRUE(created->backupPath.isEmpty());
        auto db = Database::open(created->path);
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(*(*db)->tableExists(QStringLiteral("HistorialEquips")), c.teams);
        EXPECT_EQ(*(*db)->tableExists(QStringLiteral("Agrupar_Tiempos")), c.practice);
        EXPECT_EQ((*db)->scalar(QStringLiteral("SELECT count(*) FROM Config"))->toInt(), 1);
        EXPECT_EQ((*db)->scalar(QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("wal"));
    }
    EXPECT_EQ(files.templatePath(RaceTemplate::CarreraVET), folder.path(QStringLiteral("bases/CarreraVET.mdb")));
}

// The columns are added through the database of a control that already has General open, so the
// test covers both the new layout and the control that must catch up with it. The table ends with
// 3 + 12 * 3 + 1 = 40 columns.
TEST(RaceFiles, PerLaneColumnsOfTwelveLanesThenPasada)
{
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    auto created = files.createRaceDatabase(QStringLiteral("Doce"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(created.ok());
    DataControl general(QStringLiteral("General"));
    general.setDatabaseName(created->path);
    general.setRecordSource(QStringLiteral("SELECT General.* From [General] ORDER BY General.CodiPilot"));
    ASSERT_TRUE(general.Refresh().ok());
    auto db = general.openDatabase();
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(RaceFiles::addLaneColumns(**db, 12, true).ok());
    // The template's own three columns stay in front; the lanes follow in threes, and Pasada
    // closes the list. The order is compared as well as the names.
    QStringList expected{QStringLiteral("CodiPilot"), QStringLiteral("TotalVueltas"), QStringLiteral("Coma")};
    for (int k = 1; k <= 12; ++k)
        expected << QStringLiteral("TVueltas%1").arg(k) << QStringLiteral("Carril%1").arg(k) << QStringLiteral("Tiempo%1").arg(k);
    expected << QStringLiteral("Pasada");
    EXPECT_EQ(*(*db)->fieldNames(QStringLiteral("General")), expected);
    // Columns count from 0, so cid >= 3 skips the template's three and starts at TVueltas1. The
    // name notnull is quoted because it is also an SQLite keyword.
    auto types = (*db)->query(QStringLiteral("SELECT type, \"notnull\" FROM pragma_table_info('General') WHERE cid >= 3"));
    ASSERT_TRUE(types.ok());
    QStringList seen;
    while (types->next()) {
        EXPECT_FALSE(types->value(1).toBool());  // not required
        seen << types->value(0).toString();
    }
    // The first three types belong to TVueltas1, Carril1 and Tiempo1; the last one is that of
    // Pasada, which is there because addLaneColumns was called with true.
    EXPECT_EQ(seen.mid(0, 3), (QStringList{QStringLiteral("LONG INTEGER"), QStringLiteral("TINYINT"), QStringLiteral("LONG INTEGER")}));
    EXPECT_EQ(seen.last(), QStringLiteral("SMALLINT"));
    // A second call adds nothing; Pasada is there already.
    ASSERT_TRUE(RaceFiles::addLaneColumns(**db, 12, true).ok());
    EXPECT_EQ((*db)->fieldNames(QStringLiteral("General"))->size(), expected.size());
    EXPECT_FALSE(*RaceFiles::ensurePasada(**db));
    // The control sees the new columns after its refresh, and a row reads Null
    // for a lane that was not driven.
    ASSERT_TRUE(general.Refresh().ok());
    Recordset* rs = general.recordset();
    EXPECT_EQ(rs->fieldCount(), expected.size());
    ASSERT_TRUE(rs->AddNew().ok());
    // Field names are matched without regard to case: codipilot and tvueltas12 reach CodiPilot and
    // TVueltas12. Only lane 12 is filled, so that lane 1 can be read as Null below.
    ASSERT_TRUE(rs->setField(QStringLiteral("codipilot"), 4).ok());
    ASSERT_TRUE(rs->setField(QStringLiteral("tvueltas12"), 31).ok());
    ASSERT_TRUE(rs->setField(QStringLiteral("Carril12"), 12).ok());
    ASSERT_TRUE(rs->Update().ok());
    // Going to the row by its key makes the reads below independent of where Update leaves the
    // current record.
    ASSERT_TRUE(*rs->FindFirst(QStringLiteral("codipilot =4")));
    EXPECT_EQ(rs->value(QStringLiteral("TVueltas12")).toInt(), 31);
    EXPECT_TRUE(rs->value(QStringLiteral("Tiempo1")).isNull());
    EXPECT_EQ(RaceFiles::addLaneColumns(**db, 0, false).error().number, err::InvalidProcedure);
}

// With false as its last argument addLaneColumns leaves Pasada out, and ensurePasada adds it later
// as the last column. It returns true here since the column was missing, and false in the test
// above where it was already there.
TEST(RaceFiles, QuickRaceGetsNoPasadaUntilTheEndOfAHeat)
{
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    auto created = files.createRaceDatabase(RaceFiles::quickRaceStoredName(QStringLiteral("Final")), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(created.ok());
    EXPECT_TRUE(created->path.endsWith(QStringLiteral("/data/Final#.mdb")));
    auto db = Database::open(created->path);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(RaceFiles::addLaneColumns(**db, 4, false).ok());
    EXPECT_FALSE(*(*db)->fieldExists(QStringLiteral("General"), QStringLiteral("pasada")));
    EXPECT_TRUE(*RaceFiles::ensurePasada(**db));
    EXPECT_EQ((*db)->fieldNames(QStringLiteral("General"))->last(), QStringLiteral("Pasada"));
}

namespace {
// The connection lives only as long as this call. That matters to the callers, since
// createRaceDatabase refuses to replace a file that is still open. A failed ASSERT leaves just
// this helper, and the calling test goes on.
void addLap(const QString& path, int vuelta)
{
    auto db = Database::open(path);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Tiempo) VALUES (1, ?, 12345)"), {vuelta}).ok());
}
// ASSERT cannot be used in a function that returns an int, so an unopened file is reported by
// EXPECT and counted as -1, which matches none of the expected counts.
int laps(const QString& path)
{
    auto db = Database::open(path);
    EXPECT_TRUE(db.ok());
    return db.ok() ? (*db)->scalar(QStringLiteral("SELECT count(*) FROM Historial"))->toInt() : -1;
}
}  // namespace

// The same name is created over and over, and what the file holds decides its fate: without
// results it is replaced, with a lap in it it is kept beside the new one or, under Refuse, left as
// it was. Each backup keeps the laps of its own generation, one in the first and two in the
// second, which is how the counts tell the files apart.
TEST(RaceFiles, ReplacingAFileWithResultsKeepsItAsABackup)
{
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    auto first = files.createRaceDatabase(QStringLiteral("Final"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(first.ok());

    // Without results the file is simply replaced.
    auto again = files.createRaceDatabase(QStringLiteral("Final"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->backupPath.isEmpty());

    addLap(first->path, 1);
    EXPECT_TRUE(RaceFiles::holdsResults(first->path));
    // Asked to refuse: nothing changes.
    auto refused = files.createRaceDatabase(QStringLiteral("Final"), RaceTemplate::CarreraVPT, RaceFiles::Existing::Refuse);
    EXPECT_EQ(refused.error().number, err::FileExists);
    EXPECT_EQ(laps(first->path), 1);
    // By default the old file is kept beside the new one.
    auto replaced = files.createRaceDatabase(QStringLiteral("Final"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(replaced->backupPath, first->path + QStringLiteral(".bak"));
    EXPECT_EQ(laps(replaced->path), 0);
    EXPECT_EQ(laps(replaced->backupPath), 1);
    EXPECT_FALSE(RaceFiles::holdsResults(replaced->path));
    // A second replacement takes the next backup name.
    addLap(replaced->path, 1);
    addLap(replaced->path, 2);
    auto third = files.createRaceDatabase(QStringLiteral("Final"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(third->backupPath, first->path + QStringLiteral(".bak2"));
    EXPECT_EQ(laps(third->backupPath), 2);
    // Rolling the creation back restores the replaced file.
    ASSERT_TRUE(third->rollback().ok());
    // rollback puts the backup back under the race's name: the two laps are at path again, and the
    // .bak2 file is gone.
    EXPECT_EQ(laps(third->path), 2);
    EXPECT_FALSE(QFileInfo::exists(third->backupPath));
}

// Any row a race has gathered is data: participants, teams, the heat plan,
// heat states, laps, results and the race values; the template's own empty
// Config row is not.
TEST(RaceFiles, EveryGatheredRowCountsAsData)
{
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    // One statement for each table that counts. Config is the odd one: its single row comes with
    // the template, so a changed value, not a new row, makes it data.
    const char* const rows[] = {
        "INSERT INTO PilotsCursa (Codi, Nom) VALUES (1, 'Ana')",
        "INSERT INTO EquipsCursa (Codi, Nom) VALUES (1, 'Rojo')",
        "INSERT INTO Manga (Ordre, Manga, Codi) VALUES (1, 1, 1)",
        "INSERT INTO MangaCrono (Ordre, Codi, NVoltes) VALUES (1, 1, 0)",
        "INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')",
        "INSERT INTO Historial (CodiPilot, Vuelta, Tiempo) VALUES (1, 1, 12345)",
        "INSERT INTO General (CodiPilot, TotalVueltas) VALUES (1, 3)",
        "INSERT INTO Resum (CodiEquip) VALUES (1)",
        "INSERT INTO HistorialEquips (CodiEquip) VALUES (1)",
        "UPDATE Config SET CambioCarril = '1,2,'",
    };
    // The team template is used because HistorialEquips is missing from the CarreraVPT one, and
    // one of the statements writes to that table.
    auto fresh = files.createRaceDatabase(QStringLiteral("Vacia"), RaceTemplate::CarreraVET);
    ASSERT_TRUE(fresh.ok());
    EXPECT_FALSE(RaceFiles::holdsData(fresh->path));
    for (const char* sql : rows) {
        // Each turn begins with a new file, so the row just written is the only thing that can
        // make holdsData true.
        auto made = files.createRaceDatabase(QStringLiteral("Datos"), RaceTemplate::CarreraVET,
                                             RaceFiles::Existing::Overwrite);
        ASSERT_TRUE(made.ok());
        {
            // The inner block closes the connection before the file is examined and replaced;
            // while open it would be refused as in use.
            auto db = Database::open(made->path);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE((*db)->exec(QString::fromLatin1(sql)).ok()) << sql;
        }
        EXPECT_TRUE(RaceFiles::holdsData(made->path)) << sql;
        // Such a file is kept as a backup, never thrown away.
        auto replaced = files.createRaceDatabase(QStringLiteral("Datos"), RaceTemplate::CarreraVET);
        ASSERT_TRUE(replaced.ok());
        EXPECT_FALSE(replaced->backupPath.isEmpty()) << sql;
        EXPECT_TRUE(RaceFiles::holdsData(replaced->backupPath)) << sql;
        QFile::remove(replaced->backupPath);
    }
}

// A file whose laps are still in its write-ahead log (the program was killed)
// counts as holding results, and the log never reaches the new file.
TEST(RaceFiles, ALeftoverWriteAheadLogGoesWithItsFile)
{
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    auto created = files.createRaceDatabase(QStringLiteral("Crash"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(created.ok());
    const QString wal = created->path + QStringLiteral("-wal");
    {
        auto db = Database::open(created->path);
        ASSERT_TRUE(db.ok());
        // Keeps SQLite from moving the laps out of the log into the main file while the connection
        // is open.
        ASSERT_TRUE((*db)->exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")).ok());
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta) VALUES (1, ?)"), {i}).ok());
        // As after a kill: copy the file and its log while the connection is open.
        ASSERT_TRUE(QFileInfo::exists(wal));
        // The copy has to be made now: when the last connection closes, SQLite writes the log back
        // into the main file and deletes it.
        ASSERT_TRUE(QFile::copy(created->path, folder.path(QStringLiteral("crash.db"))));
        ASSERT_TRUE(QFile::copy(wal, folder.path(QStringLiteral("crash.db-wal"))));
    }
    // QFile::copy does not write over an existing file, so the closed database goes first. The
    // copied log then gets the race file's name plus -wal, the name under which SQLite looks for
    // it.
    QFile::remove(created->path);
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("crash.db")), created->path));
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("crash.db-wal")), wal));

    auto replaced = files.createRaceDatabase(QStringLiteral("Crash"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(replaced.ok());
    ASSERT_FALSE(replaced->backupPath.isEmpty());
    EXPECT_EQ(laps(replaced->backupPath), 3);
    EXPECT_EQ(laps(replaced->path), 0);
    auto db = Database::open(replaced->path);
    // A foreign log left beside the new file could be replayed into it; the zero laps and this
    // check show that none was.
    EXPECT_EQ((*db)->scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
}

TEST(RaceFiles, FailuresLeaveNothingBehind)
{
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    // An open file is not replaced.
    auto created = files.createRaceDatabase(QStringLiteral("Open"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(created.ok());
    {
        // The control keeps a connection open until the end of this block, which is what makes
        // both the replacement and the rollback fail as in use.
        DataControl control(QStringLiteral("PilotsCursa"));
        control.setDatabaseName(created->path);
        control.setRecordSource(QStringLiteral("Select * from pilotscursa"));
        ASSERT_TRUE(control.Refresh().ok());
        EXPECT_EQ(files.createRaceDatabase(QStringLiteral("Open"), RaceTemplate::CarreraVPT).error().number, err::FileInUse);
        EXPECT_EQ(created->rollback().error().number, err::FileInUse);
    }
    // A missing template or data folder.
    ASSERT_TRUE(QFile::remove(folder.path(QStringLiteral("bases/entrena.mdb"))));
    auto noTemplate = files.createRaceDatabase(QStringLiteral("Practica"), RaceTemplate::Entrena);
    EXPECT_EQ(noTemplate.error().number, err::FileNotFound);
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("data/Practica.mdb"))));
    QTemporaryDir bare;
    RaceFiles nowhere(bare.path());
    EXPECT_EQ(nowhere.createRaceDatabase(QStringLiteral("X"), RaceTemplate::CarreraVPT).error().number, err::PathNotFound);
    // Only the race files are in data/: no temporary copies left over.
    QStringList left = QDir(folder.path(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("Open.mdb")});
}

// A template that is cut short, is no database, is empty or is a database
// without the race tables is refused as damaged (3049, naming it), read as
// it is: no race file is made and the template is not written to.
TEST(RaceFiles, ADamagedTemplateMakesNoRaceFile)
{
    // Each entry makes the damaged bytes out of the sound ones. The zeroed template keeps its
    // size, so a check of the length alone would pass it, and the first third still begins with a
    // proper SQLite header.
    const struct {
        const char* name;
        std::function<QByteArray(const QByteArray&)> make;
    } damages[] = {
        {"cut to a third", [](const QByteArray& b) { return b.left(b.size() / 3); }},
        {"zeroed", [](const QByteArray& b) { return QByteArray(b.size(), '\0'); }},
        {"text", [](const QByteArray&) { return QByteArray("no database\n"); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        DbFolder folder;
        RaceFiles files(folder.dir.path());
        const QString tpl = folder.path(QStringLiteral("bases/carreravpt.mdb"));
        ASSERT_TRUE(test::writeFileBytes(tpl, d.make(test::fileBytes(tpl))));
        // The damaged bytes are read back as the measure for the later comparison: the template
        // must be the same after the check and the failed creation.
        const QByteArray damaged = test::fileBytes(tpl);
        const Status check = files.checkTemplate(RaceTemplate::CarreraVPT);
        ASSERT_FALSE(check.ok());
        EXPECT_EQ(check.error().number, err::Corrupt);
        EXPECT_TRUE(check.error().description.contains(QDir::cleanPath(tpl))) << str(check);
        auto made = files.createRaceDatabase(QStringLiteral("Noche"), RaceTemplate::CarreraVPT);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error().number, err::Corrupt);
        EXPECT_EQ(files.creationProblem(RaceTemplate::CarreraVPT, made.error()), RaceFileProblem::TemplateDamaged);
        EXPECT_TRUE(QDir(folder.path(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(test::fileBytes(tpl), damaged);
        EXPECT_FALSE(QFileInfo::exists(tpl + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(tpl + QStringLiteral("-journal")));
        // The other templates are sound.
        EXPECT_TRUE(files.checkTemplate(RaceTemplate::CarreraVET).ok());
        EXPECT_TRUE(files.checkTemplate(RaceTemplate::Entrena).ok());
    }
    // A sound database that is not a race template.
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    const QString tpl = folder.path(QStringLiteral("bases/CarreraVET.mdb"));
    ASSERT_TRUE(QFile::remove(tpl));
    {
        // This database is sound to SQLite, so only a look for the race tables can refuse it; the
        // message then names Config.
        auto other = Database::create(tpl);
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE((*other)->exec(QStringLiteral("CREATE TABLE Notas (Texto TEXT)")).ok());
    }
    const Status check = files.checkTemplate(RaceTemplate::CarreraVET);
    EXPECT_EQ(check.error().number, err::Corrupt) << str(check);
    EXPECT_TRUE(check.error().description.contains(QStringLiteral("Config"))) << str(check);
    // Missing: 53, told as missing; the folder data/ missing comes first.
    ASSERT_TRUE(QFile::remove(tpl));
    auto missing = files.createRaceDatabase(QStringLiteral("Equipos"), RaceTemplate::CarreraVET);
    EXPECT_EQ(missing.error().number, err::FileNotFound);
    EXPECT_EQ(files.creationProblem(RaceTemplate::CarreraVET, missing.error()), RaceFileProblem::TemplateMissing);
    // The CarreraVPT template is still sound in this folder, so the missing data/ is the only
    // reason left for the failure.
    ASSERT_TRUE(QDir(folder.dir.path()).rename(QStringLiteral("data"), QStringLiteral("aside")));
    auto noData = files.createRaceDatabase(QStringLiteral("Equipos"), RaceTemplate::CarreraVPT);
    EXPECT_EQ(noData.error().number, err::PathNotFound);
    EXPECT_EQ(files.creationProblem(RaceTemplate::CarreraVPT, noData.error()), RaceFileProblem::DataFolderMissing);
}

// A race file is read as it is: missing (3024), no database or damaged
// (3049), or sound; a file of an older layout passes (the opening tells
// that). Nothing is written to the file.
TEST(RaceFiles, ARaceFileIsCheckedAsItIs)
{
    DbFolder folder;
    RaceFiles files(folder.dir.path());
    auto made = files.createRaceDatabase(QStringLiteral("Noche"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(made.ok());
    const QString path = made->path;
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        // A thousand laps, i from 0 to 999 with CodiPilot 1 to 4, make the file large enough that
        // cutting it in half later takes away pages in use. The block then closes the connection,
        // so that the rows are in the main file when its bytes are read.
        ASSERT_TRUE((*db)->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                                               "INSERT INTO Historial (CodiPilot, Carril, Manga, Vuelta, Tiempo) "
                                               "SELECT i % 4 + 1, 1, 1, i, 9000 FROM n"))
                        .ok());
    }
    EXPECT_TRUE(RaceFiles::checkRaceFile(path).ok()) << str(RaceFiles::checkRaceFile(path));
    {
        // Older layout: a table missing.
        auto db = Database::open(path);
        ASSERT_TRUE((*db)->exec(QStringLiteral("DROP TABLE MangaCrono")).ok());
    }
    EXPECT_TRUE(RaceFiles::checkRaceFile(path).ok());
    const QByteArray sound = test::fileBytes(path);
    ASSERT_TRUE(test::writeFileBytes(path, sound.left(sound.size() / 2)));
    const QByteArray half = test::fileBytes(path);
    Status check = RaceFiles::checkRaceFile(path);
    EXPECT_EQ(check.error().number, err::Corrupt) << str(check);
    EXPECT_EQ(RaceFiles::openingProblem(check.error()), RaceFileProblem::RaceFileDamaged);
    EXPECT_EQ(test::fileBytes(path), half);
    // SQLite takes a file of no bytes for a new, empty database, so opening it without an error
    // would prove nothing; the check has to refuse it by itself.
    ASSERT_TRUE(test::writeFileBytes(path, QByteArray()));
    EXPECT_EQ(RaceFiles::checkRaceFile(path).error().number, err::Corrupt) << "a file of nothing holds no race";
    ASSERT_TRUE(QFile::remove(path));
    check = RaceFiles::checkRaceFile(path);
    // A missing race file is told by the database error 3024, where a missing template gives 53.
    EXPECT_EQ(check.error().number, err::FileNotFoundDb);
    EXPECT_EQ(RaceFiles::openingProblem(check.error()), RaceFileProblem::RaceFileMissing);
    // SQLite by default makes a missing file when a database is opened for writing, so the check
    // must not open it that way.
    EXPECT_FALSE(QFileInfo::exists(path)) << "the check makes no file";
}

}  // namespace race_files_test
