#include "Database.h"
#include "RaceFiles.h"
#include "SpreadsheetImport.h"
#include "TestKit.h"
#include "TextImport.h"
#include "WorkFolder.h"
#include "XlsxKit.h"
#include "QtPrinters.h"

#include <QFile>
#include <QFileInfo>

#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace import_test {

// Readable texts in failure messages.

using namespace vk;
using vk::sheets::SpreadsheetImport;

namespace {

QString fixture(const char* name) { return QStringLiteral(VK_SHEETS_FIXTURES "/") + QString::fromUtf8(name); }

// Rows of a table as "a|b|c" texts, in storage order, for the given columns.
QStringList rowsOf(Database& db, const QString& table, const QString& columns, const QString& order = "rowid")
{
    QStringList out;
    auto q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order));
    EXPECT_TRUE(q.ok()) << q.error().description.toStdString();
    if (!q.ok()) return out;
    while (q->next()) {
        QStringList cells;
        for (int i = 0; i < q->record().count(); ++i)
            cells << (q->value(i).isNull() ? QStringLiteral("<null>") : q->value(i).toString());
        out << cells.join(u'|');
    }
    return out;
}

// Every row of every table an import may touch, to compare before and after.
QStringList everything(Database& master, Database* race)
{
    QStringList all;
    for (const char* t : {"Pilots", "Equips", "PilotsEquip", "Clubs"})
        all << QString::fromLatin1(t) << rowsOf(master, QString::fromLatin1(t), QStringLiteral("*"));
    if (race)
        for (const char* t : {"PilotsCursa", "EquipsCursa"})
            if (race->tableExists(QString::fromLatin1(t)).value())
                all << QString::fromLatin1(t) << rowsOf(*race, QString::fromLatin1(t), QStringLiteral("*"));
    return all;
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::makeWorkFolder(t.app.DirInicial));
        auto m = Database::open(WorkFolder::masterPath(t.app.DirInicial));
        ASSERT_TRUE(m.ok()) << m.error().description.toStdString();
        master = *m;
        auto created = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Final"), RaceTemplate::CarreraVET);
        ASSERT_TRUE(created.ok()) << created.error().description.toStdString();
        auto r = Database::open(created->path);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        race = *r;

        // What the installation held before the import.
        exec(*master, "INSERT INTO Clubs (Codi, NomClub) VALUES (1, 'Slot Club Reus')");
        exec(*master, "INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (1, 'Marta', 'Sánchez', 'Slot Club Reus')");
        exec(*master, "INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (2, 'José', 'García Pérez', 'General')");
        exec(*master, "INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (3, 'Pau', 'Antic', 'General')");
        exec(*master, "INSERT INTO Equips (Codi, NomEquip) VALUES (7, 'Veteranos')");
        exec(*master, "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (7, 1, 'Marta', 'Sánchez')");
        exec(*master, "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (7, 3, 'Pau', 'Antic')");
        exec(*master, "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (7, 2, 'JOSÉ', 'García Pérez ')");
        exec(*race, "INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (3, 'Pau', 'Antic')");
        exec(*race, "INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (7, 'Veteranos', ' ')");
    }

    static void exec(Database& db, const char* sql)
    {
        const Status st = db.exec(QString::fromUtf8(sql));
        ASSERT_TRUE(st.ok()) << sql << ": " << st.error().description.toStdString();
    }

    test::TestApp t;
    std::shared_ptr<Database> master;
    std::shared_ptr<Database> race;
};

const QStringList kPilots = {
    "1|José|García Pérez|Slot Club Reus",
    "2|Núria|O'Connor|General",
    "3|Ángel|Muñoz|Club d´Osona",
    "4|Pere|2002|12.5",
    "5|Marta|Sánchez|Slot Club Reus",
};

}  // namespace

class ImportFormats : public ImportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ImportFormats, PilotsReplaceMasterAndRacePilots)
{
    t.dialogs->answer(mb::Yes);
    SpreadsheetImport imp(t.app, master, race);
    const Status st = imp.ImportaPilotsExcel(fixture(GetParam()));
    ASSERT_TRUE(st.ok()) << st.error().number << " " << st.error().description.toStdString();
    EXPECT_FALSE(imp.declined());
    EXPECT_EQ(imp.pilotsImported(), 5);

    // One question, asked before anything changed.
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    const MessageBoxRequest& q = t.dialogs->shown().front();
    EXPECT_EQ(q.text, SpreadsheetImport::questionText(Arvendo::Castellano, false, true, 5, 0));
    EXPECT_EQ(q.title, QStringLiteral("Atención"));
    EXPECT_EQ(q.flags, mb::YesNo | mb::Question);
    EXPECT_EQ(t.app.Respuesta, mb::Yes);

    EXPECT_EQ(rowsOf(*master, "Pilots", "Codi, Nom, Cognoms, Club", "Codi"), kPilots);
    EXPECT_EQ(rowsOf(*master, "Pilots", "Cotxe, Direccio", "Codi").first(), QStringLiteral("<null>|<null>"));
    EXPECT_EQ(rowsOf(*race, "PilotsCursa", "Codi, Nom, Cognoms, CodiEquip, NomEquip", "Codi"),
              QStringList({"1|José|García Pérez|<null>|<null>", "2|Núria|O'Connor|<null>|<null>",
                           "3|Ángel|Muñoz|<null>|<null>", "4|Pere|2002|<null>|<null>",
                           "5|Marta|Sánchez|<null>|<null>"}));
    // Fields the import does not name keep their defaults.
    auto enmanga = race->scalar("SELECT COUNT(*) FROM PilotsCursa WHERE Enmanga = 0");
    ASSERT_TRUE(enmanga.ok());
    EXPECT_EQ(enmanga->toInt(), 5);

    // Teams stay; their members follow their pilots to the new codes (names
    // compared without regard to case and outer blanks); a member who is
    // not in the list leaves the team.
    EXPECT_EQ(rowsOf(*master, "Equips", "Codi, NomEquip"), QStringList({"7|Veteranos"}));
    EXPECT_EQ(rowsOf(*master, "PilotsEquip", "CodiEquip, CodiPilot, NomPilot", "CodiPilot"),
              QStringList({"7|1|JOSÉ", "7|5|Marta"}));
    EXPECT_EQ(rowsOf(*race, "EquipsCursa", "Codi, Nom"), QStringList({"7|Veteranos"}));
    EXPECT_EQ(rowsOf(*master, "Clubs", "Codi, NomClub"), QStringList({"1|Slot Club Reus"}));
}

TEST_P(ImportFormats, TeamsReplaceTeamsMembersAndRaceEntrants)
{
    t.dialogs->answer(mb::Yes);
    SpreadsheetImport imp(t.app, master, race);
    const Status st = imp.ImportaEquipsExcel(fixture(GetParam()));
    ASSERT_TRUE(st.ok()) << st.error().number << " " << st.error().description.toStdString();
    EXPECT_EQ(imp.pilotsImported(), 5);
    EXPECT_EQ(imp.teamsImported(), 4);
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown().front().text, SpreadsheetImport::questionText(Arvendo::Castellano, true, true, 5, 4));

    EXPECT_EQ(rowsOf(*master, "Pilots", "Codi, Nom, Cognoms, Club", "Codi"), kPilots);
    // Teams numbered in order of first appearance; an empty cell joins "General".
    EXPECT_EQ(rowsOf(*master, "Equips", "Codi, NomEquip, Cotxe", "Codi"),
              QStringList({"1|Los Rápidos|<null>", "2|Tortugues|<null>", "3|L´Equip d´Or|<null>", "4|General|<null>"}));
    EXPECT_EQ(rowsOf(*master, "PilotsEquip", "CodiEquip, CodiPilot, NomPilot, CognomsPilot", "CodiPilot"),
              QStringList({"1|1|José|García Pérez", "2|2|Núria|O'Connor", "3|3|Ángel|Muñoz", "4|4|Pere|2002",
                           "1|5|Marta|Sánchez"}));
    EXPECT_EQ(rowsOf(*race, "EquipsCursa", "Codi, Nom, Cognoms", "Codi"),
              QStringList({"1|Los Rápidos| ", "2|Tortugues| ", "3|L´Equip d´Or| ", "4|General| "}));
    EXPECT_EQ(rowsOf(*race, "PilotsCursa", "Codi, Nom, Cognoms, CodiEquip, NomEquip", "Codi"),
              QStringList({"1|José|García Pérez|1|Los Rápidos", "2|Núria|O'Connor|2|Tortugues",
                           "3|Ángel|Muñoz|3|L´Equip d´Or", "4|Pere|2002|4|General", "5|Marta|Sánchez|1|Los Rápidos"}));
    EXPECT_EQ(rowsOf(*master, "Clubs", "Codi, NomClub"), QStringList({"1|Slot Club Reus"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportFormats, ::testing::Values("pilots.xlsx", "pilots.xls"));

TEST_F(ImportTest, AnEmptyListEmptiesTheTables)
{
    for (bool teams : {false, true}) {
        t.dialogs->answer(mb::Yes);
        SpreadsheetImport imp(t.app, master, race);
        const Status st = teams ? imp.ImportaEquipsExcel(fixture("empty.xlsx"))
                                : imp.ImportaPilotsExcel(fixture("empty.xlsx"));
        ASSERT_TRUE(st.ok()) << st.error().description.toStdString();
        EXPECT_EQ(imp.pilotsImported(), 0);
        EXPECT_TRUE(rowsOf(*master, "Pilots", "*").isEmpty());
        EXPECT_TRUE(rowsOf(*master, "PilotsEquip", "*").isEmpty());  // no member is in the list
        EXPECT_TRUE(rowsOf(*race, "PilotsCursa", "*").isEmpty());
        EXPECT_EQ(rowsOf(*master, "Equips", "NomEquip").size(), teams ? 0 : 1);
        EXPECT_EQ(rowsOf(*race, "EquipsCursa", "Nom").size(), teams ? 0 : 1);
    }
}

TEST_F(ImportTest, DecliningTheQuestionChangesNothing)
{
    const QStringList before = everything(*master, race.get());
    for (bool teams : {false, true}) {
        t.dialogs->answer(mb::No);
        SpreadsheetImport imp(t.app, master, race);
        const Status st = teams ? imp.ImportaEquipsExcel(fixture("pilots.xlsx"))
                                : imp.ImportaPilotsExcel(fixture("pilots.xlsx"));
        EXPECT_TRUE(st.ok());
        EXPECT_TRUE(imp.declined());
        EXPECT_EQ(t.app.Respuesta, mb::No);
    }
    EXPECT_EQ(t.dialogs->shown().size(), 2);
    EXPECT_EQ(everything(*master, race.get()), before);
}

TEST_F(ImportTest, EnglishQuestionAndNoRace)
{
    t.app.Idioma = Arvendo::English;
    const QStringList raceBefore = rowsOf(*race, "PilotsCursa", "*") + rowsOf(*race, "EquipsCursa", "*");
    t.dialogs->answer(mb::Yes);
    const Status st = sheets::importTeamsFromWorkbook(fixture("pilots.xls"), master, nullptr, t.app);
    ASSERT_TRUE(st.ok()) << st.error().description.toStdString();
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown().front().text, SpreadsheetImport::questionText(Arvendo::English, true, false, 5, 4));
    EXPECT_EQ(t.dialogs->shown().front().title, QStringLiteral("Attention"));
    EXPECT_EQ(rowsOf(*master, "Pilots", "Codi, Nom, Cognoms, Club", "Codi"), kPilots);
    EXPECT_EQ(rowsOf(*race, "PilotsCursa", "*") + rowsOf(*race, "EquipsCursa", "*"), raceBefore);
}

TEST_F(ImportTest, TextsExistInBothLanguages)
{
    for (const TextEntry& e : SpreadsheetImport::texts().entries()) {
        EXPECT_FALSE(e.cast.isEmpty()) << e.key.toStdString();
        EXPECT_FALSE(e.eng.isEmpty()) << e.key.toStdString();
    }
    EXPECT_EQ(SpreadsheetImport::codeExistsText(12), QStringLiteral("El código 12 ya existe. No se añadirá el piloto."));
}

// A failing import leaves every table as it was, whatever step fails.
TEST_F(ImportTest, FailuresLeaveTheTablesAsTheyWere)
{
    struct Case {
        const char* name;
        const char* file;
        bool teams;
        std::function<void(Database& race)> prepare;
        int number;
    };
    std::shared_ptr<Database> locker;  // another program's connection to the race file
    const auto refuseThirdPilot = [this](Database&) {
        exec(*master, "CREATE TRIGGER ThirdPilot BEFORE INSERT ON Pilots WHEN NEW.Codi = 3 BEGIN "
                      "SELECT RAISE(ABORT, 'the third pilot is refused'); END");
    };
    const Case cases[] = {
        {"missing workbook", "missing.xlsx", false, nullptr, err::FileNotFound},
        {"not a workbook", "make_fixtures.py", true, nullptr, err::Corrupt},
        // Two pilots written to both databases, then slot.mdb refuses the
        // third (a cell too long for its field is refused before anything
        // is written: ACellLongerThanItsFieldIsNamedBeforeAnythingChanges).
        {"slot.mdb refuses the third pilot", "pilots.xlsx", false, refuseThirdPilot, err::DuplicateKey},
        {"slot.mdb refuses the third pilot, teams", "pilots.xlsx", true, refuseThirdPilot, err::DuplicateKey},
        // The master tables are emptied and filled before the race fails.
        {"race without EquipsCursa", "pilots.xlsx", true,
         [](Database& r) { exec(r, "DROP TABLE EquipsCursa"); }, dberr::InputTableNotFound},
        // A duplicate key in the race file, late in the import: a trigger
        // there adds a second "José" when pilot 4 arrives, which a unique
        // index refuses.
        {"duplicate in the race", "pilots.xlsx", false,
         [](Database& r) {
             exec(r, "CREATE UNIQUE INDEX OneName ON PilotsCursa (Nom)");
             exec(r, "CREATE TRIGGER Twice AFTER INSERT ON PilotsCursa WHEN NEW.Codi = 4 BEGIN "
                           "INSERT INTO PilotsCursa (Codi, Nom) VALUES (99, 'José'); END");
         },
         err::DuplicateKey},
        // Another program holds the race file for writing: the race's
        // statements wait for it and give up (after the busy timeout).
        {"race file locked", "pilots.xls", true,
         [&locker](Database& r) {
             auto other = Database::open(r.path());
             ASSERT_TRUE(other.ok());
             locker = *other;
             exec(*locker, "BEGIN IMMEDIATE");
         },
         err::FileInUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) c.prepare(*race);
        const QStringList before = everything(*master, race.get());
        const QString path = QString::fromUtf8(c.file) == "missing.xlsx" ? t.path("missing.xlsx") : fixture(c.file);
        t.dialogs->clear();
        if (c.number != err::FileNotFound && c.number != err::Corrupt) t.dialogs->answer(mb::Yes);
        SpreadsheetImport imp(t.app, master, race);
        const Status st = c.teams ? imp.ImportaEquipsExcel(path) : imp.ImportaPilotsExcel(path);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().number, c.number) << st.error().description.toStdString();
        EXPECT_EQ(everything(*master, race.get()), before);
        EXPECT_FALSE(master->inTransaction());
        EXPECT_FALSE(race->inTransaction());
        // The question comes only once the workbook has been read.
        EXPECT_EQ(t.dialogs->shown().size(), c.number == err::FileNotFound || c.number == err::Corrupt ? 0 : 1);
        if (locker) {
            exec(*locker, "ROLLBACK");
            locker.reset();
        }
        exec(*master, "DROP TRIGGER IF EXISTS ThirdPilot");
    }
}

// The race's change is committed in a copy of its file, which takes the
// file's place with the master's commit. When the master's commit fails,
// the old race file takes its place back: the import changes both files or
// neither.
TEST_F(ImportTest, ASecondCommitThatFailsLeavesBothFilesAsTheyWere)
{
    exec(*race, "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking, CodiEquip, NomEquip) "
                "VALUES (8, 'Eva', 'Mas', 2, 7, 'Veteranos')");
    // What a fresh connection finds in each file.
    auto files = [&] {
        auto m = Database::open(master->path());
        auto r = Database::open(race->path());
        EXPECT_TRUE(m.ok() && r.ok());
        QStringList all = everything(**m, r->get());
        for (const char* t : {"PilotsCursa", "EquipsCursa"})
            all << rowsOf(**r, QString::fromLatin1(t), QStringLiteral("rowid"));
        return all;
    };
    const QStringList before = files();
    ASSERT_EQ(rowsOf(*race, "PilotsCursa", "Codi", "Codi"), QStringList({"3", "8"}));

    for (bool teams : {false, true}) {
        SCOPED_TRACE(teams ? "teams" : "pilots");
        t.dialogs->clear();
        t.dialogs->answer(mb::Yes);
        SpreadsheetImport imp(t.app, master, race);
        imp.failSecondCommitForTest(ErrorInfo{err::DiskFullDb, QStringLiteral("database or disk is full")});
        const Status st = teams ? imp.ImportaEquipsExcel(fixture("pilots.xlsx"))
                                : imp.ImportaPilotsExcel(fixture("pilots.xlsx"));
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().number, err::DiskFullDb);
        EXPECT_EQ(t.dialogs->shown().size(), 1);  // the question; the failure is the caller's to report
        EXPECT_EQ(imp.pilotsImported(), 0);
        EXPECT_EQ(imp.teamsImported(), 0);
        EXPECT_FALSE(master->inTransaction());
        EXPECT_FALSE(race->inTransaction());
        EXPECT_EQ(files(), before);
    }

    // Without the fault the same import goes through.
    t.dialogs->clear();
    t.dialogs->answer(mb::Yes);
    SpreadsheetImport imp(t.app, master, race);
    ASSERT_TRUE(imp.ImportaPilotsExcel(fixture("pilots.xlsx")).ok());
    EXPECT_EQ(rowsOf(*race, "PilotsCursa", "Codi", "Codi").size(), 5);
}

// The race's change is written into a copy of its file, which takes the
// file's place only with the master's commit: when that commit fails there
// is nothing to put back into the race file, not even rows that it would
// now refuse. Both files keep what they held, and the import names the
// master as the file it could not write.
TEST_F(ImportTest, AFailedMasterCommitLeavesTheRaceWithNothingToPutBack)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        // The race holds 'Pau' and refuses him from now on: putting the old
        // rows back would fail.
        exec(*race, "DROP TRIGGER IF EXISTS NoPau");
        exec(*race, "DELETE FROM PilotsCursa");
        exec(*race, "INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (3, 'Pau', 'Antic')");
        exec(*race, "CREATE TRIGGER NoPau BEFORE INSERT ON PilotsCursa WHEN NEW.Nom = 'Pau' BEGIN "
                    "SELECT RAISE(ABORT, 'no Pau'); END");
        t.app.Idioma = idioma;
        t.dialogs->clear();
        t.dialogs->answer(mb::Yes);
        SpreadsheetImport imp(t.app, master, race);
        imp.failSecondCommitForTest(ErrorInfo{err::DiskFullDb, QStringLiteral("database or disk is full")});
        const Status st = imp.ImportaPilotsExcel(fixture("pilots.xlsx"));
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().number, err::DiskFullDb);
        EXPECT_EQ(imp.failedFile(), master->path());
        EXPECT_FALSE(imp.notRestored());
        EXPECT_EQ(t.dialogs->shown().size(), 1);  // the question; the failure is the caller's to report
        EXPECT_FALSE(race->inTransaction());
        EXPECT_EQ(rowsOf(*race, "PilotsCursa", "Nom", "Codi"), QStringList({"Pau"}));
        // Nothing of the import is left beside the race file.
        EXPECT_FALSE(QFileInfo::exists(race->path() + QStringLiteral(".import")));
        EXPECT_FALSE(QFileInfo::exists(race->path() + QStringLiteral(".before-import")));
    }
    // The master keeps its pilots.
    EXPECT_EQ(rowsOf(*master, "Pilots", "Nom", "Codi"), QStringList({"Marta", "José", "Pau"}));
    // The message names the file and says that neither changed.
    EXPECT_EQ(SpreadsheetImport::notWrittenText(Arvendo::Castellano, QStringLiteral("/w/slot.mdb"),
                                                Database::diskFull(), QStringLiteral("Final")),
              QStringLiteral("No se ha podido importar: no se ha podido escribir en /w/slot.mdb (el disco está "
                             "lleno).\r\nNo se ha cambiado nada: slot.mdb y la carrera Final quedan como estaban."));
    EXPECT_EQ(SpreadsheetImport::notWrittenText(Arvendo::English, QStringLiteral("/w/data/Final.mdb"),
                                                ErrorInfo{err::DiskIoDb, QStringLiteral("I/O error")}, {}),
              QStringLiteral("The import could not be made: /w/data/Final.mdb could not be written (I/O error)."
                             "\r\nNothing has changed: slot.mdb stays as it was."));
}

// An import numbers the entrants 1, 2, 3 in workbook order, while the laps,
// heat states and results of the race keep the codes they were recorded
// under: into a race that holds results it would give them to other
// entrants. It is refused, with the reason, before the question.
TEST_F(ImportTest, ARaceThatHoldsResultsRefusesTheImport)
{
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"laps",
         "INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, Vuelta, Tiempo) VALUES (3, 3, 1, 1, 1, 5123)"},
        {"results", "INSERT INTO General (CodiPilot, TotalVueltas) VALUES (3, 30)"},
        {"finished heat", "INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Terminada')"},
        {"started heat", "INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"},
        {"timed heat run", "INSERT INTO MangaCrono (Ordre, Codi, Nom, NVoltes) VALUES (1, 3, 'Pau', 12)"},
    };
    const QStringList before = everything(*master, race.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(*race, "DELETE FROM Historial");
        exec(*race, "DELETE FROM General");
        exec(*race, "DELETE FROM EstadoCarrera");
        exec(*race, "DELETE FROM MangaCrono");
        exec(*race, c.sql);
        for (bool teams : {false, true}) {
            t.dialogs->clear();
            t.dialogs->answer(mb::OK);
            SpreadsheetImport imp(t.app, master, race);
            const Status st = teams ? imp.ImportaEquipsExcel(fixture("pilots.xlsx"))
                                    : imp.ImportaPilotsExcel(fixture("pilots.xlsx"));
            ASSERT_TRUE(st.ok()) << st.error().description.toStdString();
            EXPECT_TRUE(imp.refused());
            EXPECT_FALSE(imp.declined());
            ASSERT_EQ(t.dialogs->shown().size(), 1);  // no question
            EXPECT_EQ(t.dialogs->shown().front().text,
                      SpreadsheetImport::resultsText(Arvendo::Castellano, teams, QStringLiteral("Final")));
            EXPECT_EQ(everything(*master, race.get()), before);
        }
    }
    EXPECT_EQ(SpreadsheetImport::resultsText(Arvendo::Castellano, false, QStringLiteral("Final")),
              QStringLiteral("La carrera Final ya tiene resultados (vueltas, mangas empezadas o terminadas, "
                             "clasificación o tiempos de la manga cronometrada).\r\n"
                             "La importación numera los pilotos de nuevo desde el 1 y daría esos resultados a otros "
                             "pilotos.\r\nNo se ha importado nada."));
    EXPECT_EQ(SpreadsheetImport::resultsText(Arvendo::English, true, QStringLiteral("Final")),
              QStringLiteral("The race Final already holds results (laps, heats started or finished, classification "
                             "or timed heat times).\r\n"
                             "The import numbers the teams and their pilots anew from 1 and would give those results "
                             "to other teams and pilots.\r\nNothing has been imported."));

    // A heat plan without results is no obstacle: the import works as ever.
    exec(*race, "DELETE FROM Historial");
    exec(*race, "DELETE FROM General");
    exec(*race, "DELETE FROM EstadoCarrera");
    exec(*race, "DELETE FROM MangaCrono");
    exec(*race, "INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')");
    exec(*race, "INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Pendiente')");
    exec(*race, "INSERT INTO Manga (Ordre, Manga, Codi, Nom) VALUES (1, 1, 3, 'Pau')");
    exec(*race, "INSERT INTO MangaCrono (Ordre, Codi, Nom, NVoltes) VALUES (1, 3, 'Pau', 0)");
    t.dialogs->clear();
    t.dialogs->answer(mb::Yes);
    SpreadsheetImport imp(t.app, master, race);
    ASSERT_TRUE(imp.ImportaPilotsExcel(fixture("pilots.xlsx")).ok());
    EXPECT_FALSE(imp.refused());
    EXPECT_EQ(imp.pilotsImported(), 5);
    EXPECT_EQ(rowsOf(*race, "PilotsCursa", "Codi", "Codi").size(), 5);
}

// A cell longer than its field of slot.mdb takes (the first name 100, the
// surnames 255, the team 255 characters) is named by its row, its column and
// the limit, in the running language, before the question: nothing changes.
// The limit counts characters, as the database does: a name of 100 emoji
// fits.
TEST_F(ImportTest, ACellLongerThanItsFieldIsNamedBeforeAnythingChanges)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    const struct {
        bool teams;
        uint8_t idioma;
        QString nom, cognoms, equip;
        const char* text;  // none: the list fits
    } cases[] = {
        {false, Arvendo::Castellano, "Ana", QString(300, u'x'), "", 
         "La fila 3 del libro \"long.xlsx\" tiene 300 caracteres en la columna B (apellidos): caben como máximo "
         "255.\r\nAcórtela y vuelva a importar. No se ha importado nada."},
        {true, Arvendo::English, "Ana", "Puig", QString(256, u'e'),
         "Row 3 of the workbook \"long.xlsx\" has 256 characters in column D (team): at most 255 fit.\r\nShorten it "
         "and import again. Nothing has been imported."},
        {false, Arvendo::English, QString(101, u'n'), "Puig", "",
         "Row 3 of the workbook \"long.xlsx\" has 101 characters in column A (first name): at most 100 fit.\r\n"
         "Shorten it and import again. Nothing has been imported."},
        {true, Arvendo::Castellano, emoji.repeated(100), QString(255, u'x'), QString(255, u'e'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "fits");
        t.app.Idioma = c.idioma;
        test::XlsxBook book;
        book.strings = QStringList{"Nombre", "Apellidos", "Club", "Equipo", "Eva", "Roca", "Rojos", c.nom, c.cognoms,
                                   c.equip.isEmpty() ? QStringLiteral("Rojos") : c.equip};
        book.rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                    R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)"
                    R"(<row r="2"><c r="A2" t="s"><v>4</v></c><c r="B2" t="s"><v>5</v></c><c r="D2" t="s"><v>6</v></c></row>)"
                    R"(<row r="3"><c r="A3" t="s"><v>7</v></c><c r="B3" t="s"><v>8</v></c><c r="D3" t="s"><v>9</v></c></row>)";
        const QString path = t.path("long.xlsx");
        QFile::remove(path);
        ASSERT_TRUE(book.write(path));
        const QStringList before = everything(*master, race.get());
        t.dialogs->clear();
        t.dialogs->answer(c.text ? mb::OK : mb::Yes);
        SpreadsheetImport imp(t.app, master, race);
        const Status st = c.teams ? imp.ImportaEquipsExcel(path) : imp.ImportaPilotsExcel(path);
        ASSERT_TRUE(st.ok()) << st.error().description.toStdString();
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        if (!c.text) {
            EXPECT_FALSE(imp.refused());
            EXPECT_EQ(imp.pilotsImported(), 2);
            EXPECT_EQ(rowsOf(*master, "Pilots", "length(Nom), length(Cognoms)", "Codi"),
                      (QStringList{"3|4", "100|255"}));
            continue;
        }
        EXPECT_TRUE(imp.refused());
        EXPECT_FALSE(imp.declined());
        EXPECT_TRUE(imp.failedFile().isEmpty());
        const MessageBoxRequest& told = t.dialogs->shown().front();
        EXPECT_EQ(told.text, QString::fromUtf8(c.text));
        EXPECT_EQ(told.icon(), mb::Exclamation);
        EXPECT_EQ(told.title, c.idioma == Arvendo::English ? "Attention" : "Atención");
        EXPECT_EQ(everything(*master, race.get()), before);
    }
    // A workbook a spreadsheet program saved: its fourth row's first name
    // has 150 characters, refused in both imports before anything is written.
    t.app.Idioma = Arvendo::Castellano;
    const QStringList before = everything(*master, race.get());
    for (bool teams : {false, true}) {
        t.dialogs->clear();
        t.dialogs->answer(mb::OK);
        SpreadsheetImport imp(t.app, master, race);
        const Status st = teams ? imp.ImportaEquipsExcel(fixture("toolong.xlsx")) : imp.ImportaPilotsExcel(fixture("toolong.xlsx"));
        ASSERT_TRUE(st.ok()) << st.error().description.toStdString();
        EXPECT_TRUE(imp.refused());
        EXPECT_EQ(t.dialogs->shown().value(0).text,
                  QString::fromUtf8("La fila 4 del libro \"toolong.xlsx\" tiene 150 caracteres en la columna A (nombre): "
                                    "caben como máximo 100.\r\nAcórtela y vuelva a importar. No se ha importado nada."));
        EXPECT_EQ(everything(*master, race.get()), before);
    }
}

// A workbook whose A2 names a shared string it does not have is unreadable:
// refused before the question, every table as it was (read as empty, it
// would have erased every pilot).
TEST_F(ImportTest, ADamagedWorkbookIsRefusedBeforeAnythingChanges)
{
    test::XlsxBook book;
    book.strings = QStringList{"Nombre", "Apellidos", "José", "García"};
    book.rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
                R"(<row r="2"><c r="A2" t="s"><v>7</v></c><c r="B2" t="s"><v>3</v></c></row>)";
    const QString path = t.path("damaged.xlsx");
    ASSERT_TRUE(book.write(path));
    const QStringList before = everything(*master, race.get());
    for (bool teams : {false, true}) {
        t.dialogs->clear();
        SpreadsheetImport imp(t.app, master, race);
        const Status st = teams ? imp.ImportaEquipsExcel(path) : imp.ImportaPilotsExcel(path);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().number, err::Corrupt) << st.error().description.toStdString();
        EXPECT_TRUE(t.dialogs->shown().isEmpty());
        EXPECT_EQ(everything(*master, race.get()), before);
    }
}

// The question tells how many pilots (and teams) the workbook brings, so that
// an empty list is seen before "Sí" erases everything.
TEST_F(ImportTest, TheQuestionCountsWhatTheImportWillWrite)
{
    const struct {
        const char* file;
        bool teams;
        bool withRace;
        uint8_t idioma;
        const char* text;
    } cases[] = {
        {"empty.xlsx", false, true, Arvendo::Castellano,
         "Pilotos en el fichero: 0.\r\n"
         "Se borrarán todos los pilotos y los pilotos de la carrera, y se entrarán los del fichero.\r\n"
         "Los pilotos de equipos que no estén en el fichero se quitarán de sus equipos.\r\n"
         "Quiere continuar?"},
        {"empty.xlsx", true, false, Arvendo::English,
         "Pilots in the file: 0, in 0 teams.\r\n"
         "All the pilots, teams and team pilots will be erased and replaced by those of the file.\r\n"
         "Do you want to continue?"},
        {"pilots.xlsx", false, false, Arvendo::English,
         "Pilots in the file: 5.\r\n"
         "All the pilots will be erased and replaced by those of the file.\r\n"
         "Team pilots who are not in the file will be taken out of their teams.\r\n"
         "Do you want to continue?"},
        {"pilots.xls", true, true, Arvendo::Castellano,
         "Pilotos en el fichero: 5, en 4 equipos.\r\n"
         "Se borrarán todos los pilotos, equipos y pilotos de equipos, y los pilotos y equipos de la carrera, y se "
         "entrarán los del fichero.\r\n"
         "Quiere continuar?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        t.app.Idioma = c.idioma;
        t.dialogs->clear();
        t.dialogs->answer(mb::No);
        SpreadsheetImport imp(t.app, master, c.withRace ? race : nullptr);
        ASSERT_TRUE((c.teams ? imp.ImportaEquipsExcel(fixture(c.file)) : imp.ImportaPilotsExcel(fixture(c.file))).ok());
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        EXPECT_EQ(t.dialogs->shown().front().text, QString::fromUtf8(c.text));
    }

    // Team names that the database takes for one (letters A to Z without
    // regard to case) count once; others count apart.
    test::XlsxBook book;
    book.rows = test::XlsxBook::inlineRow(2, {"Ana", "", "", "Los Rápidos"}) +
                test::XlsxBook::inlineRow(3, {"Berta", "", "", "LOS RáPIDOS"}) +
                test::XlsxBook::inlineRow(4, {"Carla", "", "", "LOS RÁPIDOS"}) +
                test::XlsxBook::inlineRow(5, {"Dora"}) + test::XlsxBook::inlineRow(6, {"Eva", "", "", "general"});
    const QString path = t.path("teams.xlsx");
    ASSERT_TRUE(book.write(path));
    t.app.Idioma = Arvendo::Castellano;
    t.dialogs->clear();
    t.dialogs->answer(mb::Yes);
    SpreadsheetImport imp(t.app, master, race);
    ASSERT_TRUE(imp.ImportaEquipsExcel(path).ok());
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_TRUE(t.dialogs->shown().front().text.startsWith("Pilotos en el fichero: 5, en 3 equipos.\r\n"));
    EXPECT_EQ(imp.teamsImported(), 3);
    EXPECT_EQ(rowsOf(*master, "Equips", "Codi, NomEquip", "Codi"),
              QStringList({"1|Los Rápidos", "2|LOS RÁPIDOS", "3|General"}));
    EXPECT_EQ(rowsOf(*race, "EquipsCursa", "Codi", "Codi").size(), 3);
    EXPECT_EQ(rowsOf(*master, "PilotsEquip", "CodiPilot, CodiEquip", "CodiPilot"),
              QStringList({"1|1", "2|1", "3|2", "4|3", "5|3"}));
}

// ---- The hidden text-file import ----------------------------------------

TEST(TextImport, ParsesQuotedFieldsAndSkipsTheNamesLine)
{
    const QByteArray csv = "Nom,Cognoms,x,Club,a,b,c,Codi\r\n"
                           "Anna,\"Puig, Mas\",,Reus,,,,12\r\n"
                           "\"Jo \"\"Speedy\"\"\",Vidal,,,,,,13\n"
                           "\n"
                           "Nuria,Roca,,,,,,0\n";
    const auto records = sheets::parseCsvRecords(csv);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0], (QStringList{"Anna", "Puig, Mas", "", "Reus", "", "", "", "12"}));
    EXPECT_EQ(records[1].value(0), "Jo \"Speedy\"");
    // Bytes that are not UTF-8 are read in the old Windows code page.
    EXPECT_EQ(sheets::parseCsvRecords("h\nJos\xe9,Garc\xed" "a\n").value(0).value(1), QString::fromUtf8("García"));
}

TEST_F(ImportTest, TextFileAddsPilotsByTheirCodesWithoutEmptyingAnything)
{
    const QString path = t.path("pilots.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Nom,Cognoms,Dir,Club,a,b,c,Codi\n"
            "Anna,Puig,,Reus,,,,12\n"
            "Pau,Antic,,,,,,3\n"      // code 3 is taken in the master: told, skipped there
            "Joan,Roca,,,,,,x\n"      // no code: the list ends here
            "Eva,Mas,,,,,,14\n");
    f.close();
    t.dialogs->answer(mb::OK);  // code 3 is taken
    SpreadsheetImport import(t.app, master, race);
    ASSERT_TRUE(import.ImportaPilotsTexto(path).ok());
    EXPECT_EQ(import.pilotsImported(), 1);
    EXPECT_EQ(t.dialogs->texts(), QStringList{"El código 3 ya existe. No se añadirá el piloto."});
    EXPECT_EQ(rowsOf(*master, "Pilots", "Codi, Nom, Club", "Codi"),
              (QStringList{"1|Marta|Slot Club Reus", "2|José|General", "3|Pau|General", "12|Anna|Reus"}));
    EXPECT_EQ(rowsOf(*race, "PilotsCursa", "Codi, Nom", "Codi"), (QStringList{"3|Pau", "12|Anna"}));
}

TEST_F(ImportTest, TextFileFailureLeavesEverythingAsItWas)
{
    const QStringList before = everything(*master, race.get());
    const QString path = t.path("long.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("h\nAnna,Puig,,,,,,20\n" + QByteArray(300, 'x') + ",Long,,,,,,21\n");
    f.close();
    SpreadsheetImport import(t.app, master, race);
    EXPECT_FALSE(import.ImportaPilotsTexto(path).ok());
    EXPECT_EQ(everything(*master, race.get()), before);
    EXPECT_EQ(import.ImportaPilotsTexto(t.path("missing.csv")).error().number, err::FileNotFound);
}

// Typed texts cannot hold control characters, and imported ones do not:
// tabs and line breaks become one blank, the others (NUL written as
// "_x0000_", escape, bell) are dropped; a first name of nothing else is
// empty and ends the list, as the spreadsheet shows it.
TEST_F(ImportTest, ImportedTextsHoldNoControlCharacters)
{
    test::XlsxBook book;
    book.rows = test::XlsxBook::inlineRow(1, {"Nombre", "Apellidos", "Club", "Equipo"}) +
                test::XlsxBook::inlineRow(2, {"Nul_x0000_Byte", "García\tPérez", "Club\r\nNorte", "Equipo_x001B_Uno"}) +
                test::XlsxBook::inlineRow(3, {"Ana_x000A__x000D_María", "Vidal\n\n", "", ""}) +
                test::XlsxBook::inlineRow(4, {"_x0007_", "Nadie", "", ""}) +
                test::XlsxBook::inlineRow(5, {"Fantasma", "No leído", "", ""});
    const QString path = t.path("control.xlsx");
    ASSERT_TRUE(book.write(path));
    t.dialogs->answer(mb::Yes);
    SpreadsheetImport imp(t.app, master, race);
    const Status st = imp.ImportaEquipsExcel(path);
    ASSERT_TRUE(st.ok()) << st.error().description.toStdString();
    EXPECT_EQ(t.dialogs->texts(), QStringList{SpreadsheetImport::questionText(Arvendo::Castellano, true, true, 2, 2)});
    EXPECT_EQ(rowsOf(*master, "Pilots", "Codi, Nom, Cognoms, Club", "Codi"),
              QStringList({"1|NulByte|García Pérez|Club Norte", "2|Ana María|Vidal |General"}));
    EXPECT_EQ(rowsOf(*master, "Pilots", "length(Nom)", "Codi"), QStringList({"7", "9"}));
    EXPECT_EQ(rowsOf(*master, "Equips", "Codi, NomEquip", "Codi"), QStringList({"1|EquipoUno", "2|General"}));
    EXPECT_EQ(rowsOf(*race, "PilotsCursa", "Codi, Nom, Cognoms, NomEquip", "Codi"),
              QStringList({"1|NulByte|García Pérez|EquipoUno", "2|Ana María|Vidal |General"}));
    EXPECT_EQ(rowsOf(*master, "PilotsEquip", "NomPilot, CognomsPilot", "CodiPilot"),
              QStringList({"NulByte|García Pérez", "Ana María|Vidal "}));

    // The hidden text-file import holds its texts to the same rule.
    QFile csv(t.path("control.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Nom,Cognoms,Dni,Club,a,b,c,Codi\r\n\"Pe\tre\",\"Font\r\nAlta\",,\"Club\x01 Sud\",,,,5\r\n");
    csv.close();
    auto list = sheets::readTextPilots(csv.fileName());
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->at(0).nom, QStringLiteral("Pe re"));
    EXPECT_EQ(list->at(0).cognoms, QStringLiteral("Font Alta"));
    EXPECT_EQ(list->at(0).club, QStringLiteral("Club Sud"));
}

}  // namespace import_test
