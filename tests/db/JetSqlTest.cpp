// The Jet statements the program writes, as SQLite runs them.
#include "DbTestUtil.h"
#include "JetSql.h"
#include "RaceFiles.h"
#include "Recordset.h"

#include <QSqlError>

// This file's own names, apart from those of the files compiled with it.
namespace jet_sql_test {

using namespace vk;
using namespace vk::test;

// Compares text alone; no database is opened here. The expected strings are exact, so whatever the
// translator leaves alone must come back with its case and spacing intact, as in "codiequip =12"
// or "Max(Codi)as Maxcodi".
TEST(JetSql, TranslatesTheDialect)
{
    // Context decides several rewrites. "= null" turns into IS in a WHERE or inside iif, but in a
    // SET list it is an assignment and stays. A table prefix is dropped from a SET target and kept
    // in the WHERE. In a LIKE pattern a literal % is escaped before * becomes %, so '50%*' ends as
    // '50\%%', while [*] stands for a plain star. Dates are read month first: #1/2/2003 10:05:00#
    // is the second of January. True inside quotes or after a dot is not the Boolean and is left
    // as it is.
    const struct {
        const char* jet;
        const char* sqlite;
    } cases[] = {
        {"Delete * from pilotsequip where codiequip =12", "Delete from pilotsequip where codiequip =12"},
        {"delete * from manga", "delete from manga"},
        {"DELETE Historial.* FROM Historial WHERE manga = 2", "DELETE FROM Historial WHERE manga = 2"},
        {"Select * from pilotscursa where Enmanga = false", "Select * from pilotscursa where Enmanga = 0"},
        {"Update PilotsCursa SET enmanga = True", "Update PilotsCursa SET enmanga = -1"},
        {"select * from t where True", "select * from t where -1"},
        {"select Nom from pilots where nom LIKE 'Jo*'", "select Nom from pilots where nom LIKE 'Jo%' ESCAPE '\\'"},
        {"x LIKE 'a?c'", "x LIKE 'a_c' ESCAPE '\\'"},
        {"x LIKE '50%*'", "x LIKE '50\\%%' ESCAPE '\\'"},
        {"x LIKE 'a[*]b'", "x LIKE 'a*b' ESCAPE '\\'"},
        {"UPDATE mangacrono set Temps1 = 999999, Temps2 =999999 where temps1= null and temps2=null",
         "UPDATE mangacrono set Temps1 = 999999, Temps2 =999999 where temps1 IS null and temps2 IS null"},
        {"select * from t where a <> Null", "select * from t where a IS NOT Null"},
        {"UPDATE Historial SET Historial.Pilot = 7 Where Historial.CambioCarril = 1 And Historial.CodiPilot = 5",
         "UPDATE Historial SET Pilot = 7 Where Historial.CambioCarril = 1 And Historial.CodiPilot = 5"},
        {"update t set [t].a = 1, t.b=Null where t.c = Null", "update t set a = 1, b=Null where t.c IS Null"},
        {"update t set a = iif(b = Null, 0, b)", "update t set a = iif(b IS Null, 0, b)"},
        {"nomcursa =\"Fin'al\"", "nomcursa ='Fin''al'"},
        {"nomcursa ='O''Brien'", "nomcursa ='O''Brien'"},
        {"SELECT General.* From [General] ORDER BY General.CodiPilot", "SELECT General.* From \"General\" ORDER BY General.CodiPilot"},
        {"select 4port from configuracio", "select \"4port\" from configuracio"},
        {"select * from t where d > #12/31/2002#", "select * from t where d > '2002-12-31'"},
        {"select * from t where d = #1/2/2003 10:05:00#", "select * from t where d = '2003-01-02 10:05:00'"},
        {"select Nom & ' ' & Cognoms from pilots", "select Nom || ' ' || Cognoms from pilots"},
        {"select Nz(Coma, 0), UCase(Nom) from x", "select ifnull(Coma, 0), upper(Nom) from x"},
        {"Select Max(Codi)as Maxcodi from equips", "Select Max(Codi)as Maxcodi from equips"},
        {"select 'True = -1' from t", "select 'True = -1' from t"},
        {"select t.True from t", "select t.True from t"},
        {"codi =5", "codi =5"},
        {"select a from t where x in (1,2)", "select a from t where x in (1,2)"},
    };
    // The Jet text is passed as the failure message, so a mismatch names its case, and the loop
    // goes on to the rest.
    for (const auto& c : cases) EXPECT_EQ(str(JetSql::translate(QString::fromUtf8(c.jet)).sql), c.sqlite) << c.jet;
}

// SQLite has no IN 'file' clause; it reaches another file through an attached schema. The
// translator therefore returns the statement together with the schema names and paths that must be
// attached before it can run.
TEST(JetSql, InsertInAnotherFileBecomesAttachments)
{
    // The names are numbered in the order the IN clauses appear, so the target, written first, is
    // vk_in1 and the source is vk_in2.
    const auto t = JetSql::translate(
        QStringLiteral("INSERT INTO PilotsCursa IN '/w/data/New.mdb' SELECT * FROM PilotsCursa  IN '/w/data/Old.mdb'"));
    // Must stop the test on failure, since the next lines index both entries.
    ASSERT_EQ(t.attachments.size(), 2);
    EXPECT_EQ(t.attachments[0], qMakePair(QStringLiteral("vk_in1"), QStringLiteral("/w/data/New.mdb")));
    EXPECT_EQ(t.attachments[1], qMakePair(QStringLiteral("vk_in2"), QStringLiteral("/w/data/Old.mdb")));
    // The paths have left the statement altogether; they travel only in the attachment list.
    EXPECT_EQ(str(t.sql), "INSERT INTO vk_in1.\"PilotsCursa\" SELECT * FROM vk_in2.\"PilotsCursa\"");
}

// The translated statements run, with Jet's meaning: case-insensitive text,
// Booleans as -1/0, wildcards.
TEST(JetSql, StatementsRunWithJetMeaning)
{
    DbFolder folder;
    // The template is opened directly. The counts below rely on its PilotsCursa table starting
    // empty, so that the three rows inserted next are the whole table.
    auto db = folder.open(QStringLiteral("bases/carreravpt.mdb"));
    ASSERT_TRUE(db);
    for (const char* sql : {"INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (1, 'Jordi', 'Puig', True)",
                            "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (2, 'jose', 'Peña', False)",
                            "INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (3, '50%', 'x_y')"})
        ASSERT_TRUE(db->Execute(QLatin1String(sql)).ok()) << sql;
    // Runs a Jet condition through a recordset and returns the number of rows, or -1 if it did not
    // open. The -1 keeps a failure apart from a true zero, which one check below expects.
    auto count = [&](const char* where) {
        auto rs = Recordset::open(db, QStringLiteral("Select * from pilotscursa where ") + QString::fromUtf8(where), nullptr);
        EXPECT_TRUE(rs.ok()) << where << " " << (rs.ok() ? "" : str(rs.status()));
        return rs.ok() ? (*rs)->RecordCount() : -1;
    };
    // Two rows match: jose, stored as False, and the third pilot, whose insert leaves Enmanga out.
    // The omitted column must therefore hold 0, because a null would not equal 0.
    EXPECT_EQ(count("Enmanga = false"), 2);
    // True is written as -1 by the insert and compared as -1 here. A 1 on either side alone would
    // find nothing.
    EXPECT_EQ(count("Enmanga = true"), 1);
    EXPECT_EQ(count("nom = 'JORDI'"), 1);
    // Finds both Jordi and jose, so the wildcard and the case-insensitive match are tested
    // together.
    EXPECT_EQ(count("nom LIKE 'jo*'"), 2);
    EXPECT_EQ(count("nom LIKE '50%'"), 1);  // % is a plain character in Jet patterns
    EXPECT_EQ(count("cognoms LIKE 'x?y'"), 1);
    EXPECT_EQ(count("cognoms LIKE 'x_*'"), 1);
    // The condition is run as IS Null, so zero rows means that Ranking holds a value in all three
    // rows although no insert names it.
    EXPECT_EQ(count("Ranking = Null"), 0);
    ASSERT_TRUE(db->Execute(QStringLiteral("Update PilotsCursa SET enmanga = false")).ok());
    // Rows matched are counted, not rows whose value differs: two of the three pilots already had
    // Enmanga at 0.
    EXPECT_EQ(db->RecordsAffected(), 3);
    ASSERT_TRUE(db->Execute(QStringLiteral("Delete * from pilotscursa where nom ='JOSE'")).ok());
    EXPECT_EQ(db->RecordsAffected(), 1);
    EXPECT_EQ(db->Execute(QStringLiteral("Delete * from nosuchtable")).error().number, dberr::InputTableNotFound);
    // Jet takes a name it can't resolve for a parameter without a value, so an unknown field is
    // reported as too few parameters and not as a missing column.
    EXPECT_EQ(db->Execute(QStringLiteral("select nosuchfield from pilotscursa")).error().number, dberr::TooFewParameters);
    EXPECT_EQ(db->Execute(QStringLiteral("selec * from x")).error().number, err::BadQuery);
}

// Copying rows between two race files with the paths spliced into the
// statement, and with them bound.
TEST(JetSql, CopiesRowsBetweenFiles)
{
    DbFolder folder;
    const QString a = folder.path(QStringLiteral("data/A.mdb"));
    const QString b = folder.path(QStringLiteral("data/B.mdb"));
    // The copy takes a single file, which is enough because a template has no log beside it.
    // QFile::copy fails if the target already exists, so each name must be new in the folder.
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("bases/carreravpt.mdb")), a));
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("bases/carreravpt.mdb")), b));
    {
        // The inner block drops this handle on the source file before the master connection reads
        // from it.
        auto src = Database::open(a);
        ASSERT_TRUE(src.ok());
        ASSERT_TRUE((*src)->Execute(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom) VALUES (4, 'Mar')")).ok());
    }
    // The statement runs on a third file that is neither source nor target, so both race files
    // have to be attached to it.
    auto master = folder.open(QStringLiteral("slot.mdb"));
    ASSERT_TRUE(master);
    ASSERT_TRUE(master->Execute(QStringLiteral("INSERT INTO PilotsCursa IN '") + b +
                                QStringLiteral("' SELECT * FROM PilotsCursa  IN '") + a + QLatin1Char('\''))
                    .ok());
    // Copies the same pilot a second time, now with the paths as arguments. It succeeds only
    // because PilotsCursa accepts two rows with the same Codi.
    ASSERT_TRUE(master->copyRows(QStringLiteral("PilotsCursa"), a, b).ok());
    EXPECT_EQ(master->RecordsAffected(), 1);
    auto target = Database::open(b);
    ASSERT_TRUE(target.ok());
    // One row came from the spliced statement and one from copyRows, which makes two. The
    // lower-case 'mar' still finds 'Mar'.
    EXPECT_EQ((*target)->scalar(QStringLiteral("SELECT count(*) FROM PilotsCursa WHERE nom = 'mar'"))->toInt(), 2);
    // A missing file is reported, never created.
    EXPECT_EQ(master->copyRows(QStringLiteral("PilotsCursa"), a, folder.path(QStringLiteral("data/None.mdb"))).error().number,
              err::FileNotFoundDb);
    // A plain ATTACH in SQLite creates a file that is missing, so the error number alone would not
    // prove that nothing was left on the disk.
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("data/None.mdb"))));
}

// Failures of SQLite reach the error reporter with its numbers, so that the
// handlers for particular numbers work.
TEST(JetSql, SqliteFailuresMapToReporterNumbers)
{
    // SQLite's extended codes carry the primary code in their low byte: 2067 is 8 * 256 + 19 and
    // 275 is 256 + 19. Both are constraint failures, yet they map to different numbers, so the
    // full code matters. With code 1 the number says nothing more, and just the message text tells
    // a missing column, a missing table, a duplicate column and a syntax error apart.
    const struct {
        const char* code;
        const char* text;
        int number;
    } cases[] = {
        {"2067", "UNIQUE constraint failed: Pilots.Codi", err::DuplicateKey},
        {"1555", "UNIQUE constraint failed: Pistes.Codi", err::DuplicateKey},
        {"275", "CHECK constraint failed: len_Nom", err::FieldTooLong},
        {"1299", "NOT NULL constraint failed: Pilots.Codi", err::NullInIndex},
        {"5", "database is locked", err::FileInUse},
        {"517", "database is locked", err::FileInUse},
        {"6", "database table is locked", dberr::TableLocked},
        {"8", "attempt to write a readonly database", err::ReadOnlyDb},
        {"13", "database or disk is full", err::DiskFullDb},
        {"10", "disk I/O error", err::DiskIoDb},
        {"266", "disk I/O error", err::DiskIoDb},
        {"11", "database disk image is malformed", err::Corrupt},
        {"26", "file is not a database", err::Corrupt},
        {"14", "unable to open database file", err::FileNotFoundDb},
        {"1", "no such column: nosuch", dberr::TooFewParameters},
        {"1", "no such table: nosuch", dberr::InputTableNotFound},
        {"1", "duplicate column name: Pasada", err::FieldExists},
        {"1", "near \"selec\": syntax error", err::BadQuery},
    };
    for (const auto& c : cases) {
        // The error is built by hand, with the driver text empty, SQLite's message as the database
        // text and the code as a string, so each failure is tested without having to provoke it.
        const ErrorInfo e = Database::mapError(
            QSqlError(QString(), QString::fromLatin1(c.text), QSqlError::StatementError, QString::fromLatin1(c.code)));
        EXPECT_EQ(e.number, c.number) << c.code << " " << c.text;
        EXPECT_TRUE(e.description.contains(QString::fromLatin1(c.text))) << str(e.description);
    }
}

// Every statement and record source the program's screens write against the
// master database and the race files runs as written.
TEST(JetSql, TheProgramsStatementsRun)
{
    DbFolder folder;
    auto master = folder.open(QStringLiteral("slot.mdb"));
    ASSERT_TRUE(master);
    // A source is either a bare table name or a SELECT, and the recordset has to open both. Just
    // the opening is checked, so the tables may be empty.
    const char* masterSources[] = {
        "Campeonats", "Select * from curses where tipuscursa <> 'rapida'", "Select * from curses where tipuscursa = 'rapida'",
        "select * from curses where nomcampeonat = ''", "Select * from Equips order by codi",
        "Select * from pilotsequip where codiequip = 5", "Select * from pilotsequip where codiequip = -1",
        "Select * from pilots order by Cognoms", "Configuracio",
        "Select * from pilotscampeonat where nomcampeonat = 'Lliga' order by ranking, codi",
        "Select Max(Codi)as Maxcodi from equips"};
    for (const char* src : masterSources) {
        auto rs = Recordset::open(master, QString::fromUtf8(src), nullptr);
        EXPECT_TRUE(rs.ok()) << src << " " << (rs.ok() ? "" : str(rs.status()));
    }
    // A delete that matches no row still counts as success; what is tested is that the statement
    // is accepted.
    for (const char* sql : {"Delete * from pilotsequip where codiequip =5", "Delete * from PilotsEquip",
                            "Delete * from Pilots", "Delete * from Equips"})
        EXPECT_TRUE(master->Execute(QString::fromUtf8(sql)).ok()) << sql;

    for (const QString& rel : {QStringLiteral("bases/carreravpt.mdb"), QStringLiteral("bases/CarreraVET.mdb"),
                               QStringLiteral("bases/entrena.mdb")}) {
        SCOPED_TRACE(str(rel));
        auto db = folder.open(rel);
        ASSERT_TRUE(db);
        // The comparison is case-sensitive, so of the three paths only CarreraVET.mdb matches. It
        // decides whether historialequips is queried further down.
        const bool vet = rel.contains(QLatin1String("VET"));
        // The 2 agrees with the highest numbered time column used below, Temps2.
        ASSERT_TRUE(RaceFiles::addLaneColumns(*db, 2, true).ok());
        // These rows are chosen for the checks that follow. Both Historial rows have CodiPilot 5
        // and CambioCarril 1, so the lane-change update reaches them; one MangaCrono row leaves
        // its times out and the other sets them to 0.
        const char* setup[] = {
            "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip) VALUES (7, 'Ana', 'Puig', 5, 'Rojo')",
            "INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (5, 'Rojo', ' ')",
            "INSERT INTO Historial (CodiPilot, Carril, Vuelta, Tiempo, Manga, CambioCarril) VALUES (5, 1, 3, 12345, 1, 1)",
            "INSERT INTO Historial (CodiPilot, Carril, Vuelta, Tiempo, Manga, CambioCarril) VALUES (5, 1, 0, 9999999, 1, 1)",
            "INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada) VALUES (7, 10, 0.5, 1)",
            "INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, NVoltes) VALUES (0, 7, 'Ana', 'Puig', 0)",
            "INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2, NVoltes) VALUES (1, 8, 'Pau', 'Vila', 0, 0, 1)",
        };
        // A missing setup row would make the later counts meaningless, so a failure here ends the
        // test, while the statements below are all tried even if one fails.
        for (const char* sql : setup) ASSERT_TRUE(db->Execute(QString::fromUtf8(sql)).ok()) << sql;
        // The order matters for MangaCrono: rows with both times null or both 0 get 999999 in
        // each, and the third update then fills a Temps2 still at 0. The Historial delete asks for
        // lane 2 and the pilot delete for team Azul, so the setup rows, in lane 1 and team Rojo,
        // remain.
        const char* statements[] = {
            "UPDATE mangacrono set Temps1 = 999999, Temps2 =999999 where temps1= null and temps2=null",
            "UPDATE mangacrono set Temps1 = 999999, Temps2 =999999 where temps1=0 and temps2=0",
            "UPDATE mangacrono set  Temps2 = 999999 where temps2=0",
            "UPDATE Historial SET Historial.Pilot = 7 Where Historial.CambioCarril = 1 And Historial.CodiPilot = 5",
            "Update PilotsCursa SET enmanga = false",
            "delete * from historial where codipilot = 5 and carril = 2 and manga = 1 and CambioCarril = 1",
            "Delete * from pilotscursa where nomequip ='Azul'",
            "delete * from manga",
            "Delete * from Resum",
        };
        for (const char* sql : statements) EXPECT_TRUE(db->Execute(QString::fromUtf8(sql)).ok()) << sql;
        // Both rows of CodiPilot 5 now carry Pilot 7, which also shows that the delete for lane 2
        // left them alone.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Historial WHERE Pilot = 7"))->toInt(), 2);
        // Whether the omitted times were stored as null or 0, one of the first two updates catches
        // that row; the second row, with 0 and 0, is caught by the second.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM MangaCrono WHERE Temps1 = 999999 AND Temps2 = 999999"))->toInt(), 2);

        // Opened after the updates, so the joins meet real rows: General and PilotsCursa share
        // pilot 7, and Historial.Pilot was set to 7 above. The lap of 9999999 falls outside the
        // strict limit of the fastest-lap query.
        QStringList sources = {
            QStringLiteral("Select * from pilotscursa"), QStringLiteral("Select * from equipscursa"),
            QStringLiteral("Select * from pilotscursa where Enmanga = false"),
            QStringLiteral("Select * from equipscursa where Enmanga = false"), QStringLiteral("Select * from config"),
            QStringLiteral("Select * from estadocarrera order by manga"), QStringLiteral("Select * from mangacrono order by ordre"),
            QStringLiteral("Select * from manga order by ordre"), QStringLiteral("Select * from manga"),
            QStringLiteral("SELECT General.* From [General] ORDER BY General.CodiPilot"),
            QStringLiteral("Select * from Resum order by CodiEquip"), QStringLiteral("historial"), QStringLiteral("General"),
            QStringLiteral("SELECT MangaCrono.* From MangaCrono ORDER BY MangaCrono.Temps1, MangaCrono.Temps2"),
            QStringLiteral("Select * from mangacrono order by temps1,temps2"),
            QStringLiteral("Select * from pilotscursa order by nomequip,codi"),
            QStringLiteral("SELECT General.*, PilotsCursa.Nom, PilotsCursa.Cognoms FROM [General] INNER JOIN PilotsCursa ON "
                           "General.CodiPilot = PilotsCursa.Codi where general.pasada = 1 ORDER BY General.TotalVueltas DESC , "
                           "General.Coma DESC"),
            QStringLiteral("SELECT General.CodiPilot, Sum(General.TotalVueltas) AS SumaDeTotalVueltas, Max(General.Coma) AS "
                           "MáxDeComa FROM [General] INNER JOIN EquipsCursa ON General.CodiPilot = EquipsCursa.Codi GROUP BY "
                           "General.CodiPilot ORDER BY Sum(General.TotalVueltas) DESC , Max(General.Coma) DESC"),
            QStringLiteral("SELECT Historial.Pilot, Min(Historial.Tiempo) AS MínDeTiempo, PilotsCursa.Nom FROM Historial "
                           "INNER JOIN PilotsCursa ON Historial.Pilot = PilotsCursa.Codi WHERE (((Historial.Tiempo)<9999999)) "
                           "GROUP BY Historial.Pilot, PilotsCursa.Nom"),
        };
        if (vet) sources << QStringLiteral("Select * from historialequips where codiequip = 5 order by conta");
        for (const QString& src : sources) {
            auto rs = Recordset::open(db, src, nullptr);
            EXPECT_TRUE(rs.ok()) << str(src) << " " << (rs.ok() ? "" : str(rs.status()));
        }
        auto general = Recordset::open(db, QStringLiteral("SELECT General.* From [General] ORDER BY General.CodiPilot"), nullptr);
        ASSERT_TRUE(general.ok());
        // The outer star unwraps the result to its found flag, so this requires a matching row and
        // not merely a search that ran. The criteria are a Jet condition without WHERE, and the
        // row is the General one from the setup.
        EXPECT_TRUE(*(*general)->FindFirst(QStringLiteral("codipilot =7 and pasada = 1")));
    }
}

}  // namespace jet_sql_test
