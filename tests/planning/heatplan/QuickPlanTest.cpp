// The quick race's heats: numbered pilots per seat, the plan read back from
// the file's Manga rows, and "Guardar mangas" replacing the file's pilots and
// heats in one transaction.
#include "Database.h"
#include "QuickPlan.h"
#include "RaceFiles.h"
#include "TestKit.h"
#include "WorkFolder.h"
#include "QtPrinters.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace quick_plan_test {

using namespace vk;
using namespace vk::heatplan;

namespace {

QStringList planRows(const Table2D& plan)
{
    QStringList out;
    for (int r = 0; r < plan.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < plan.columnCount(); ++c) cells << plan.text(r, c);
        out << cells.join('|');
    }
    return out;
}

struct QuickFile {
    QuickFile()
    {
        db = test::newRaceFile(t, QStringLiteral("Noche#"), RaceTemplate::CarreraVPT);
    }
    void exec(const QString& sql) { ASSERT_TRUE(db->exec(sql).ok()) << sql.toStdString(); }
    QStringList rows(const QString& sql) { return test::queryRows(*db, sql); }
    test::TestApp t;
    std::shared_ptr<Database> db;
};

}  // namespace

TEST(QuickPlan, GeneratedSeatsAreNumberedPilotsHeatByHeat)
{
    EXPECT_EQ(planRows(generateQuickPlan(2, 3, "2", "Piloto Nº")),
              (QStringList{"1|1|1|Piloto Nº|1", "1|2|2|Piloto Nº|2", "1|3|3|Piloto Nº|3", "2|1|4|Piloto Nº|4",
                           "2|2|5|Piloto Nº|5", "2|3|6|Piloto Nº|6"}));
    // One heat: its number as typed.
    EXPECT_EQ(planRows(generateQuickPlan(1, 2, "01", "Driver ")), (QStringList{"01|1|1|Driver |1", "01|2|2|Driver |2"}));
    EXPECT_EQ(generateQuickPlan(0, 4, "0", "x").rowCount(), 0);
    EXPECT_EQ(generateQuickPlan(3, 0, "3", "x").rowCount(), 0);
}

TEST(QuickPlan, SaveReplacesPilotsAndHeatsAndReadsBackInTableOrder)
{
    QuickFile f;
    f.exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking) VALUES (9, 'Old', 'Pilot', 4)");
    f.exec("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (1, 1, 9, 'Old', 'Pilot')");
    Table2D plan = generateQuickPlan(2, 3, "2", "Piloto Nº");
    plan.set(1, mangas::quick::Nom, QStringLiteral("Ana O'Neil"));  // a quote is a value like any other
    plan.setEmpty(4, mangas::quick::Nom);
    plan.set(5, mangas::quick::Cognoms, QString());
    ASSERT_TRUE(saveQuickPlan(*f.db, plan).ok());
    // The empty names are stored and shown as "-".
    EXPECT_EQ(plan.text(4, mangas::quick::Nom), "-");
    EXPECT_EQ(plan.text(5, mangas::quick::Cognoms), "-");
    EXPECT_EQ(f.rows("SELECT Codi, Nom, Cognoms, Ranking, Enmanga FROM PilotsCursa ORDER BY rowid"),
              (QStringList{"1|Piloto Nº|1|0|-1", "2|Ana O'Neil|2|0|-1", "3|Piloto Nº|3|0|-1", "4|Piloto Nº|4|0|-1",
                           "5|-|5|0|-1", "6|Piloto Nº|-|0|-1"}));
    EXPECT_EQ(f.rows("SELECT Ordre, Manga, Codi, Nom, cognoms FROM Manga ORDER BY rowid"),
              (QStringList{"1|1|1|Piloto Nº|1", "2|1|2|Ana O'Neil|2", "3|1|3|Piloto Nº|3", "1|2|4|Piloto Nº|4",
                           "2|2|5|-|5", "3|2|6|Piloto Nº|-"}));

    // Read back: texts, in the table's order; surplus rows unread, missing rows empty.
    auto two = readQuickPlan(*f.db, 2, 3);
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(planRows(*two), planRows(plan));
    auto one = readQuickPlan(*f.db, 1, 2);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(planRows(*one), (QStringList{"1|1|1|Piloto Nº|1", "1|2|2|Ana O'Neil|2"}));
    auto more = readQuickPlan(*f.db, 3, 3);
    ASSERT_TRUE(more.ok());
    ASSERT_EQ(more->rowCount(), 9);
    EXPECT_EQ(more->text(5, mangas::quick::Dorsal), "6");
    EXPECT_EQ(more->text(6, mangas::quick::Dorsal), "");
}

TEST(QuickPlan, ABadCellOrAFailedInsertWritesNothing)
{
    QuickFile f;
    Table2D stored = generateQuickPlan(1, 2, "1", "P");
    ASSERT_TRUE(saveQuickPlan(*f.db, stored).ok());

    // A dorsal typed as text: refused before anything is written.
    Table2D plan = generateQuickPlan(2, 2, "2", "Q");
    plan.set(3, mangas::quick::Dorsal, QStringLiteral("x7"));
    const Status bad = saveQuickPlan(*f.db, plan);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().number, err::TypeMismatch);
    EXPECT_EQ(f.rows("SELECT Codi, Nom FROM PilotsCursa ORDER BY rowid"), (QStringList{"1|P", "2|P"}));

    // A failure half way through (Manga gone): the deletes are taken back too.
    f.exec("ALTER TABLE Manga RENAME TO MangaAside");
    plan.set(3, mangas::quick::Dorsal, 4);
    EXPECT_FALSE(saveQuickPlan(*f.db, plan).ok());
    EXPECT_EQ(f.rows("SELECT Codi, Nom FROM PilotsCursa ORDER BY rowid"), (QStringList{"1|P", "2|P"}));
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM MangaAside"), QStringList{"2"});
}

}  // namespace quick_plan_test
