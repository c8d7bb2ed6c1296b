#include "Database.h"
#include "RaceFiles.h"
#include "SpreadsheetImport.h"
#include "TestKit.h"
#include "TextImport.h"
#include "WorkFolder.h"

#include <QFile>

#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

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
    EXPECT_EQ(q.text, SpreadsheetImport::texts().text("Pregunta:Pilots", Arvendo::Castellano));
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
    EXPECT_EQ(t.dialogs->shown().front().text, SpreadsheetImport::texts().text("Pregunta:Equips", Arvendo::Castellano));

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
    EXPECT_EQ(t.dialogs->shown().front().text, SpreadsheetImport::texts().text("Pregunta:EquipsMaestro", Arvendo::English));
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
    const Case cases[] = {
        {"missing workbook", "missing.xlsx", false, nullptr, err::FileNotFound},
        {"not a workbook", "make_fixtures.py", true, nullptr, err::Corrupt},
        // Two pilots written to both databases, then a first name too long
        // for its field.
        {"first name too long", "toolong.xlsx", false, nullptr, err::FieldTooLong},
        {"first name too long, teams", "toolong.xlsx", true, nullptr, err::FieldTooLong},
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
    }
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
