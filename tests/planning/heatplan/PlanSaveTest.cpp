// "Guardar mangas" on race files made from the program's templates: the
// rows of Manga and MangaCrono, the Config values, the placed flags derived
// from the saved plan, one transaction; and the printed plan's table.
#include "Database.h"
#include "HeatPlan.h"
#include "PlanSave.h"
#include "RaceFiles.h"
#include "TestKit.h"
#include "WorkFolder.h"
#include "QtPrinters.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace plan_save_test {

using namespace vk;
using namespace vk::heatplan;

namespace {

// Starts each test with marks that a save has to change or leave alone: pilot 6 and team 2 flagged
// as placed, one old heat row for pilot 6, and Config set to 7, -1, 0, which differs from what a
// hand plan writes in all three fields.
struct RaceFile {
    RaceFile()
    {
        db = test::newRaceFile(t, QStringLiteral("Prueba"), RaceTemplate::CarreraVPT);
        // arg() fills %1 in all its places at once, so the first argument serves code, name and
        // surname, and the second the flag.
        for (int c = 1; c <= 6; ++c)
            exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, 'P%1', 'S%1', %2)")
                     .arg(c)
                     .arg(c == 6 ? -1 : 0));
        exec("INSERT INTO EquipsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (1, 'Rojos', ' ', 0), (2, 'Azules', ' ', -1)");
        exec("UPDATE Config SET nummangas = 7, MangaAuto = -1, mangaman = 0");
        exec("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (0, 1, 6, 'P6', 'S6')");
    }
    // A failed statement ends this helper only; the failure is recorded and the caller goes on.
    void exec(const QString& sql) { ASSERT_TRUE(db->exec(sql).ok()) << sql.toStdString(); }
    QStringList rows(const QString& sql) { return test::queryRows(*db, sql); }
    // Declared before db, so that the handle in db is released first, while t still exists.
    test::TestApp t;
    std::shared_ptr<Database> db;
};

// Two heats of four lanes and one additional seat, the additional seats
// empty; pilot 5 in heat 2.
Table2D twoHeats()
{
    Table2D plan;
    std::vector<Participant> ps;
    // Five pilots over four lanes: pilot 5 opens heat 2 at row 5, and rows 6 to 8 are lane seats
    // without a pilot.
    for (int c = 1; c <= 5; ++c) ps.push_back({c, QStringLiteral("P%1").arg(c), QStringLiteral("S%1").arg(c)});
    generateRacePlan(plan, ps, {4, 1});
    return plan;
}

}  // namespace

TEST(PlanSave, RacePlanRowsFlagsAndConfigByMode)
{
    // Hand mode stores the heat count and sets the two flags to 0 and -1. The other modes leave
    // Config alone, even though numMangas is filled in for them too.
    const struct {
        PlanMode mode;
        QString config;
    } cases[] = {
        {PlanMode::Hand, "2|0|-1"},
        {PlanMode::Automatic, "7|-1|0"},  // nummangas as it was
        {PlanMode::None, "7|-1|0"},
    };
    for (const auto& c : cases) {
        // A new file per mode, so that no case sees the rows or flags of the one before.
        RaceFile f;
        PlanSaveInput in;
        in.mode = c.mode;
        in.numMangas = QStringLiteral("2");
        auto saved = savePlan(*f.db, twoHeats(), in);
        ASSERT_TRUE(saved.ok()) << saved.error().description.toStdString();
        EXPECT_EQ(*saved, PlanSaveVerdict::Saved);
        // Ordre is the row number from 0. A free seat is stored with 0 as code and names, whether
        // its cells held "" (row 4) or were never written (rows 6 to 8). The old row of pilot 6 is
        // gone.
        EXPECT_EQ(f.rows("SELECT Ordre, Manga, Codi, Nom, cognoms FROM Manga ORDER BY Ordre"),
                  (QStringList{"0|1|1|P1|S1", "1|1|2|P2|S2", "2|1|3|P3|S3", "3|1|4|P4|S4", "4|1|0|0|0", "5|2|5|P5|S5",
                               "6|2|0|0|0", "7|2|0|0|0", "8|2|0|0|0", "9|2|0|0|0"}));
        EXPECT_EQ(f.rows("SELECT nummangas, MangaAuto, mangaman FROM Config"), QStringList{c.config});
        // Placed pilots are marked, whatever the mode; pilot 6, no longer in the plan, is not.
        EXPECT_EQ(f.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0 ORDER BY Codi"),
                  (QStringList{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(f.rows("SELECT Codi FROM EquipsCursa WHERE Enmanga <> 0"), QStringList{"2"});  // untouched
        EXPECT_TRUE(f.rows("SELECT * FROM MangaCrono").isEmpty());
    }
}

TEST(PlanSave, AnOccupiedAdditionalSeatSavesLikeAnyOther)
{
    RaceFile f;
    Table2D plan = twoHeats();
    // Row 4 is the additional seat of heat 1.
    plan.set(4, mangas::race::Codi, QStringLiteral("6"));
    plan.set(4, mangas::race::Nom, QStringLiteral("P6"));
    plan.set(4, mangas::race::Cognoms, QStringLiteral("S6"));
    ASSERT_TRUE(savePlan(*f.db, plan, {}).ok());
    EXPECT_EQ(f.rows("SELECT Codi, Nom FROM Manga WHERE Ordre = 4"), QStringList{"6|P6"});
    // Pilot 6 was flagged from the start and keeps the flag because the saved plan holds the code;
    // in the test above, where it does not, the flag is lost.
    EXPECT_EQ(f.rows("SELECT Enmanga FROM PilotsCursa WHERE Codi = 6"), QStringList{"-1"});
}

TEST(PlanSave, TimedListGoesToMangaCronoWithItsTimesAsNumbers)
{
    RaceFile f;
    Table2D list;
    // The codes run 3, 1, 2, so Ordre can be seen to follow the rows of the list and not the
    // codes.
    buildTimedList(list, {{3, "P3", "S3"}, {1, "P1", "S1"}, {2, "P2", "S2"}}, QStringLiteral("2"));
    list.set(0, mangas::timed::Time1, QStringLiteral("12.345"));  // as loaded from the file
    // Times are stored as their digits with the points taken out, not as a converted duration:
    // "1.02.345" becomes 102345 and "9.99.999" becomes 999999. An empty text, as in row 2, becomes
    // 0.
    list.set(0, mangas::timed::Time2, QStringLiteral("1.02.345"));
    list.set(0, mangas::timed::Laps, QStringLiteral("5"));
    list.set(1, mangas::timed::Time1, QStringLiteral("9.99.999"));
    list.set(2, mangas::timed::Time1, QString());
    PlanSaveInput in;
    in.mode = PlanMode::Automatic;
    in.timedList = true;
    ASSERT_TRUE(savePlan(*f.db, list, in).ok());
    EXPECT_EQ(f.rows("SELECT Ordre, Codi, Nom, cognoms, Temps1, Temps2, NVoltes FROM MangaCrono ORDER BY Ordre"),
              (QStringList{"0|3|P3|S3|12345|102345|5", "1|1|P1|S1|999999|0|0", "2|2|P2|S2|0|0|0"}));
    EXPECT_EQ(f.rows("SELECT Codi FROM Manga"), QStringList{"6"});  // the race plan stays
    // The flags follow the table being saved: pilots 1 to 3 are in the timed list, and 6 loses its
    // mark although its Manga row stays.
    EXPECT_EQ(f.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0 ORDER BY Codi"), (QStringList{"1", "2", "3"}));
}

TEST(PlanSave, TeamRaceMarksTheTeams)
{
    RaceFile f;
    Table2D plan;
    // One team over two lanes gives one heat with a free second seat. Team 2 was flagged in the
    // file and has to lose its mark.
    generateRacePlan(plan, {{1, "Rojos", " "}}, {2, 0});
    PlanSaveInput in;
    in.participants = ParticipantTable::Teams;
    ASSERT_TRUE(savePlan(*f.db, plan, in).ok());
    EXPECT_EQ(f.rows("SELECT Codi FROM EquipsCursa WHERE Enmanga <> 0"), QStringList{"1"});
    EXPECT_EQ(f.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0"), QStringList{"6"});  // the pilots' table untouched
}

TEST(PlanSave, NothingIsWrittenForAnEmptyPlanOrOnFailure)
{
    RaceFile f;
    // Read before the first save and compared once at the end, so all three attempts together have
    // to leave the file as it was.
    const QStringList manga = f.rows("SELECT * FROM Manga");
    const QStringList flags = f.rows("SELECT Codi, Enmanga FROM PilotsCursa ORDER BY Codi");
    const QStringList config = f.rows("SELECT nummangas, MangaAuto, mangaman FROM Config");
    PlanSaveInput hand;
    hand.mode = PlanMode::Hand;
    hand.numMangas = QStringLiteral("2");
    auto empty = savePlan(*f.db, Table2D(), hand);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, PlanSaveVerdict::Empty);

    // The file refuses the eighth seat: the whole save is rolled back.
    f.exec("CREATE TRIGGER refuse BEFORE INSERT ON Manga WHEN NEW.Ordre = 7 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(savePlan(*f.db, twoHeats(), hand).ok());
    // A heat count that is no number stops the save before it starts.
    hand.numMangas = QStringLiteral("ab");
    // With the trigger still in place the next save could fail for the wrong reason.
    f.exec("DROP TRIGGER refuse");
    auto bad = savePlan(*f.db, twoHeats(), hand);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().number, err::TypeMismatch);
    EXPECT_EQ(f.rows("SELECT * FROM Manga"), manga);
    EXPECT_EQ(f.rows("SELECT Codi, Enmanga FROM PilotsCursa ORDER BY Codi"), flags);
    EXPECT_EQ(f.rows("SELECT nummangas, MangaAuto, mangaman FROM Config"), config);
}

TEST(PlanPrint, TheTableHoldsTheCaptionsAndTheNames)
{
    Table2D plan = twoHeats();
    // Angle brackets in a name have to come out escaped, while the apostrophe passes unchanged.
    plan.set(0, mangas::race::Nom, QStringLiteral("Carl <O'Neill>"));
    const QString html = planHtml(plan, QStringLiteral("Carrera"), {"Manga", "Carril", "Dorsal", "Nombre", "Apellidos"},
                                  {0, 1, 2, 3, 4});
    EXPECT_TRUE(html.contains("<th>Apellidos</th>"));
    EXPECT_TRUE(html.contains("Carl &lt;O'Neill&gt;"));
    EXPECT_TRUE(html.contains("<td>P5</td>"));
    // One caption row plus 2 heats x 5 seats, free seats included.
    EXPECT_EQ(html.count("<tr>"), 11);
}

}  // namespace plan_save_test
