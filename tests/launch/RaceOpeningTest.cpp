/*
 * Opens race files through openRaceFile and checks what that leaves behind: the record sources of
 * the session's data controls, the settings read from Config, or the single message shown on a
 * refusal. Rows and Config values are written first, then the file is opened, and its result is
 * handed to rebuildHeatTable. That call fills the session's ArrayMangas with either the heat plan
 * or the timed list, so the two are told apart by their cells and column count. Where a refusal is
 * expected, the answer to its box is queued before the opening.
 */
#include "DataControl.h"
#include "LaunchFixture.h"
#include "RaceFiles.h"
#include "RaceOpening.h"
#include "TestRun.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace race_opening_test {

using namespace vk;
using vk::test::RaceFixture;

namespace {
// Ordre counts from 0 and the row at 2 gets Codi 0, an empty seat; the others get 100 + i, so row
// 5 is 105. Every row is stored as heat 1, so a 2 in a rebuilt plan can only come from the cutting
// by seats.
void mangaRows(RaceFixture& f, int count)
{
    std::vector<std::vector<std::pair<const char*, QVariant>>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({{"Ordre", i}, {"Manga", 1}, {"Codi", i == 2 ? 0 : 100 + i}, {"Nom", QStringLiteral("N%1").arg(i)},
                        {"cognoms", QStringLiteral("S%1").arg(i)}});
    f.add(QStringLiteral("Manga"), rows);
}
// The text goes into the UPDATE as it is, so string values need their own SQL quotes. A failed
// ASSERT here leaves only this helper: the calling test records the failure but runs on.
void setConfig(RaceFixture& f, const QString& assignments)
{
    ASSERT_TRUE(f.db()->Execute(QStringLiteral("UPDATE Config SET ") + assignments).ok());
}
}  // namespace

TEST(RaceOpening, HeatPlanIsCutIntoHeatsOfTheSeatCount)
{
    RaceFixture f;
    mangaRows(f, 10);
    setConfig(f, QStringLiteral("MangaAuto = true, CambioCarril = '1,2,3,0,4,'"));
    f.session.definition.additionalSeats = 1;
    // The extra seat is set in the session's definition and in the run's, so that both agree on 4
    // + 1 = 5 seats per heat.
    vk::test::refixRun(f.session, [&](RunDefinition& d) { d.additionalSeats = 1; });
    auto opened = openRaceFile(f.t.app, f.session, false);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(f.session.Mangas->RecordSource(), "Select * from manga order by ordre");
    EXPECT_EQ(f.session.PilotsCursa1->RecordSource(), "Select * from pilotscursa where Enmanga = false");
    EXPECT_EQ(opened->settings.cambioCarril, "1,2,3,0,4,");
    EXPECT_FALSE(opened->estadoHasRows);
    ASSERT_TRUE(rebuildHeatTable(f.session, opened.value(), 4, QStringLiteral("1")).value());
    const Table2D& plan = f.session.ArrayMangas;
    ASSERT_EQ(plan.rowCount(), 10);
    EXPECT_EQ(plan.number(4, mangas::race::Heat), 1);
    // With five seats, rows 0 to 4 fill heat 1 and row 5 opens heat 2.
    EXPECT_EQ(plan.number(5, mangas::race::Heat), 2);
    EXPECT_EQ(plan.text(0, mangas::race::Lane), "1");
    // The lane follows the seat's position, not the stored list: the fourth entry of CambioCarril
    // is 0, yet the fourth seat has lane 4. The fifth seat is beyond the four lanes and stays
    // blank.
    EXPECT_EQ(plan.text(3, mangas::race::Lane), "4");
    EXPECT_EQ(plan.text(4, mangas::race::Lane), "");
    EXPECT_EQ(plan.text(2, mangas::race::Lane), "3") << "an empty seat on a real lane keeps its position";
    EXPECT_EQ(plan.text(2, mangas::race::Codi), "");
    EXPECT_EQ(plan.text(5, mangas::race::Codi), "105");
    EXPECT_EQ(plan.text(5, mangas::race::Cognoms), "S5");

    // Seven rows with four seats per heat: the last heat is padded.
    Recordset& manga = *f.session.Mangas->recordset();
    ASSERT_TRUE(f.db()->Execute(QStringLiteral("DELETE FROM Manga WHERE Ordre >= 7")).ok());
    // The rows were deleted by SQL, past the recordset, so it is refreshed before the plan is
    // built from it.
    ASSERT_TRUE(f.session.Mangas->Refresh().ok());
    auto seven = rebuildHeatPlan(manga, 4, 0);
    ASSERT_TRUE(seven.ok());
    // Seven rows need two heats of four, hence 8 plan rows: the added row 7 carries its heat
    // number but no pilot.
    ASSERT_EQ(seven->rowCount(), 8);
    EXPECT_EQ(seven->number(7, mangas::race::Heat), 2);
    EXPECT_TRUE(seven->isEmptyCell(7, mangas::race::Codi));
    // Sizes that are too large give an error, not a shortened plan.
    EXPECT_FALSE(rebuildHeatPlan(manga, 250, 10).ok());
}

TEST(RaceOpening, TimedListWhileTheTimedHeatIsPending)
{
    RaceFixture f;
    mangaRows(f, 4);
    // Ordre is the place in the list. Three rows make a list of three, places 0 to 2, so Ordre 7
    // has no place and row 2 stays empty.
    f.add(QStringLiteral("MangaCrono"),
          {{{"Ordre", 0}, {"Codi", 5}, {"Nom", "Ana"}, {"cognoms", "Roca"}, {"Temps1", 123456}, {"Temps2", 999999}, {"NVoltes", 5}},
           {{"Ordre", 1}, {"Codi", 6}, {"Nom", "Bea"}, {"cognoms", "Puig"}, {"Temps1", 12}, {"Temps2", 850}, {"NVoltes", 0}},
           {{"Ordre", 7}, {"Codi", 7}, {"Nom", "Out"}, {"cognoms", "Side"}, {"Temps1", 1}, {"Temps2", 1}, {"NVoltes", 1}}});
    // The timed list needs both crono in Config and heat 0 still pending here.
    f.add(QStringLiteral("EstadoCarrera"), {{{"Manga", 0}, {"Estado", "Pendiente"}}});
    setConfig(f, QStringLiteral("MangaAuto = true, crono = true, Repeticion = 3"));
    auto opened = openRaceFile(f.t.app, f.session, false);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened->settings.repeat);
    EXPECT_EQ(opened->settings.repeticion, 3);
    ASSERT_TRUE(rebuildHeatTable(f.session, opened.value(), 4, QStringLiteral("2")).value());
    const Table2D& list = f.session.ArrayMangas;
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.text(0, mangas::timed::Done), "X");
    EXPECT_EQ(list.value(1, mangas::timed::Done), QVariant(0));
    EXPECT_EQ(list.text(0, mangas::timed::TimedLane), "2");
    EXPECT_TRUE(list.isEmptyCell(1, mangas::timed::TimedLane));
    // The digits are only grouped from the right, three, then two, then the rest: 123456 gives
    // 1.23.456. Nothing is carried over at 60, as 9.99.999 shows.
    EXPECT_EQ(list.text(0, mangas::timed::Time1), "1.23.456");
    EXPECT_EQ(list.text(0, mangas::timed::Time2), "9.99.999");
    EXPECT_EQ(list.text(1, mangas::timed::Time1), "");
    EXPECT_EQ(list.text(1, mangas::timed::Time2), "850");
    EXPECT_TRUE(list.isEmptyCell(2, mangas::timed::Codi)) << "a row outside the list is skipped";

    // Heat 0 finished: the plan again.
    ASSERT_TRUE(f.db()->Execute(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'Terminada'")).ok());
    // Opened again so that the result passed on reflects the changed state of heat 0.
    opened = openRaceFile(f.t.app, f.session, false);
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE(rebuildHeatTable(f.session, opened.value(), 4, QStringLiteral("2")).value());
    EXPECT_EQ(f.session.ArrayMangas.columnCount(), 5);
}

TEST(RaceOpening, SettingsOfANewRaceAndRefusedValues)
{
    RaceFixture f;
    auto opened = openRaceFile(f.t.app, f.session, false);
    ASSERT_TRUE(opened.ok());
    EXPECT_FALSE(opened->settings.repeat);
    EXPECT_EQ(opened->settings.repeticion, 1);
    EXPECT_EQ(opened->settings.numAgrupaciones, "0");
    // The call itself succeeds, and its value false says that no table was built.
    EXPECT_FALSE(rebuildHeatTable(f.session, opened.value(), 4, {}).value()) << "no heat mode stored";
    EXPECT_EQ(sequentialLaneList(4), "1,2,3,4,");

    // A repetition count out of range is refused with the same text as a file that lacks a table.
    setConfig(f, QStringLiteral("Repeticion = 300"));
    f.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(openRaceFile(f.t.app, f.session, false).ok());
    EXPECT_EQ(f.t.dialogs->texts(), QStringList{kOlderRaceFileText});
}

TEST(RaceOpening, OlderRaceFileIsRefusedWithOneMessage)
{
    RaceFixture f;
    ASSERT_TRUE(f.db()->Execute(QStringLiteral("DROP TABLE Manga")).ok());
    f.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(openRaceFile(f.t.app, f.session, false).ok());
    ASSERT_EQ(f.t.dialogs->shown().size(), 1);
    EXPECT_EQ(f.t.dialogs->shown().at(0).text, kOlderRaceFileText);
    EXPECT_EQ(f.t.dialogs->shown().at(0).flags, mb::OKOnly);
    EXPECT_EQ(f.t.dialogs->shown().at(0).title, "");

    // A race by teams reports through the error reporter, also once.
    RaceFixture teams(QStringLiteral("Equipos"), RaceTemplate::CarreraVET);
    ASSERT_TRUE(teams.db()->Execute(QStringLiteral("ALTER TABLE Config DROP COLUMN crono")).ok());
    teams.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(openRaceFile(teams.t.app, teams.session, true).ok());
    EXPECT_EQ(teams.t.dialogs->shown().size(), 1);

    // A file that is not there at all: told by its whole path.
    RaceFixture none;
    none.session.definition.name = QStringLiteral("Missing");
    // The name is changed in the definition and in the run, so both point to a file that was never
    // created.
    vk::test::refixRun(none.session, [&](RunDefinition& d) { d.raceName = QStringLiteral("Missing"); });
    none.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(openRaceFile(none.t.app, none.session, false).ok());
    const QString missing = RaceFiles(none.t.app.DirInicial).raceDatabasePath(QStringLiteral("Missing")).value();
    // Comparing the whole list also proves that no second box followed.
    EXPECT_EQ(none.t.dialogs->texts(),
              QStringList{RaceFiles(none.t.app.DirInicial).problemText(Arvendo::Castellano, RaceFileProblem::RaceFileMissing, missing)});
}

TEST(RaceOpening, TeamRaceSwapsTheParticipantTables)
{
    RaceFixture f(QStringLiteral("Equipos"), RaceTemplate::CarreraVET);
    ASSERT_TRUE(openRaceFile(f.t.app, f.session, true).ok());
    // In a team race PilotsCursa reads the teams, and EquipsCursa1 takes the source that
    // PilotsCursa1 has in a race by pilots.
    EXPECT_EQ(f.session.PilotsCursa->RecordSource(), "Select * from equipscursa");
    EXPECT_EQ(f.session.EquipsCursa1->RecordSource(), "Select * from pilotscursa where Enmanga = false");
}

}  // namespace race_opening_test
