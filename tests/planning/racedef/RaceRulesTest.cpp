// Race kinds, saving the race values, participants and the heat plan rebuilt
// for the chosen heat, against race files made from the program's templates.
#include "Database.h"
#include "EntrantCodes.h"
#include "HeatSelection.h"
#include "Participants.h"
#include "RaceFiles.h"
#include "KindOptions.h"
#include "RaceValues.h"
#include "Table2D.h"
#include "TestKit.h"
#include "WorkFolder.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace race_rules_test {

using namespace vk;

namespace {

// A working folder with the master file and one race file of the template.
struct RaceFile {
    // Makes the working folder, then the race file in it, and opens that file and the master file,
    // so a test starts from what the template contains. The checks are EXPECT because the ASSERT
    // macros return from the function they stand in, in a form a constructor does not allow.
    explicit RaceFile(RaceTemplate kind = RaceTemplate::CarreraVPT)
    {
        auto made = WorkFolder::setup(t.app.DirInicial);
        EXPECT_TRUE(made.ok());
        auto file = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Prueba"), kind);
        EXPECT_TRUE(file.ok()) << file.error().description.toStdString();
        auto d = Database::open(file->path);
        EXPECT_TRUE(d.ok());
        db = *d;
        auto m = Database::open(t.path(QStringLiteral("slot.mdb")));
        EXPECT_TRUE(m.ok());
        master = *m;
    }
    // A failing statement ends this helper and marks the test as failed, but the test itself goes
    // on to its next line.
    void exec(Database& d, const QString& sql)
    {
        const Status s = d.exec(sql);
        ASSERT_TRUE(s.ok()) << sql.toStdString() << ": " << s.error().description.toStdString();
    }
    QVariant value(const QString& sql) { return db->scalar(sql).value(); }
    // Reads the first column of each row as text, in the order of the query. Tests that compare
    // several fields join them in the SQL, as in Manga || '/' || Estado, and sort where the order
    // matters.
    QStringList column(const QString& sql)
    {
        QStringList out;
        auto q = db->query(sql);
        EXPECT_TRUE(q.ok());
        while (q.ok() && q->next()) out << q->value(0).toString();
        return out;
    }
    // Declared first and therefore destroyed last: the two databases are let go before the program
    // and its folder.
    test::TestApp t;
    std::shared_ptr<Database> db;
    std::shared_ptr<Database> master;
};

}  // namespace

TEST(RaceKind, OptionsSwitchTheRosterButtonsAndTheChoice)
{
    // An empty participants value means that the kind does not decide between pilots (0) and teams
    // (1). Kind 6 is the mixed case: it proposes pilots and still leaves the choice open.
    const struct {
        int kind;
        bool choiceEnabled;
        std::optional<int> participants;
    } cases[] = {
        {0, false, 0}, {7, false, 0}, {2, false, 1}, {3, false, 1}, {6, true, 0},
        {1, true, std::nullopt}, {4, true, std::nullopt}, {5, true, std::nullopt}, {8, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const KindEffect e = kindRule(c.kind);
        EXPECT_EQ(e.choiceEnabled, c.choiceEnabled) << c.kind;
        EXPECT_EQ(e.participants, c.participants) << c.kind;
    }
    // The two rosters exclude each other: 0 opens the pilots and closes the teams, 1 does the
    // reverse.
    EXPECT_TRUE(participantsRule(0).pilots);
    EXPECT_FALSE(participantsRule(0).teams);
    EXPECT_TRUE(participantsRule(1).teams);
    EXPECT_FALSE(participantsRule(1).pilots);
    // Runs over the whole range of kinds, so a newly added kind must be given its place here as
    // well.
    for (int k = 0; k < kind::Count; ++k) EXPECT_EQ(kindShown(k), k == 0 || k == 2 || k == 6 || k == 7) << k;
}

TEST(RaceValues, FirstSaveAddsTheLaneColumnsTheTimedHeatRowAndTheConfigValues)
{
    RaceFile f;
    // Apart from lanes and list the input keeps its defaults, so the values checked below for the
    // timed lane, the passes and the groupings are what a save writes when those boxes are
    // untouched.
    RaceValuesInput in;
    in.lanes = 4;
    in.list = QStringLiteral("1,3,2,4,");
    auto saved = saveRaceValues(*f.db, in);
    ASSERT_TRUE(saved.ok()) << saved.error().description.toStdString();
    EXPECT_TRUE(saved->firstSave);
    EXPECT_EQ(saved->passes, 1);
    const QStringList general = f.db->fieldNames(QStringLiteral("General")).value();
    // The comparison starts at the first lane column and runs to the end of the table, so it fixes
    // the order too: three columns for a lane, lane after lane, and Pasada last.
    EXPECT_EQ(general.mid(general.indexOf(QStringLiteral("TVueltas1"))),
              QStringList({"TVueltas1", "Carril1", "Tiempo1", "TVueltas2", "Carril2", "Tiempo2", "TVueltas3", "Carril3",
                           "Tiempo3", "TVueltas4", "Carril4", "Tiempo4", "Pasada"}));
    // Heat 0 is the timed heat. Its row is added even when no timed heat is wanted, with the state
    // NO; with a timed heat it is Pendiente.
    EXPECT_EQ(f.column("SELECT Manga || '/' || Estado FROM EstadoCarrera"), QStringList{"0/NO"});
    EXPECT_EQ(f.value("SELECT crono FROM Config").toInt(), 0);
    EXPECT_EQ(f.value("SELECT CarrilCrono FROM Config").toInt(), 1);
    EXPECT_EQ(f.value("SELECT CambioCarril FROM Config").toString(), "1,3,2,4,");
    EXPECT_EQ(f.value("SELECT Repeticion FROM Config").toInt(), 1);
    EXPECT_EQ(f.value("SELECT agrupacions FROM Config").toInt(), 0);
    EXPECT_EQ(f.value("SELECT NumAgrupacions FROM Config").toInt(), 0);
    EXPECT_EQ(f.value("SELECT CambioCarrilActual FROM Config").toInt(), 0);
}

TEST(RaceValues, FirstSaveOfEachRaceTemplateAddsThreeColumnsPerLaneAndPasada)
{
    const struct {
        RaceTemplate kind;
        int lanes;
    } cases[] = {{RaceTemplate::CarreraVPT, 2}, {RaceTemplate::CarreraVET, 6}, {RaceTemplate::CarreraVPT, 16}};
    for (const auto& c : cases) {
        RaceFile f(c.kind);
        // Read before the save, so the expected columns are the template's own plus the new ones,
        // whatever the template contains. With 2 lanes 2 * 3 + 1 = 7 are added, with 16 lanes 49.
        const QStringList before = f.db->fieldNames(QStringLiteral("General")).value();
        RaceValuesInput in;
        in.lanes = c.lanes;
        // One entry is accepted here even for 16 lanes: the save does not compare the list with
        // the lane count. A caller has to do that first, with checkRaceLaneList.
        in.list = QStringLiteral("1,");
        ASSERT_TRUE(saveRaceValues(*f.db, in).ok()) << c.lanes;
        QStringList added;
        for (int k = 1; k <= c.lanes; ++k)
            added << QStringLiteral("TVueltas%1").arg(k) << QStringLiteral("Carril%1").arg(k) << QStringLiteral("Tiempo%1").arg(k);
        added << QStringLiteral("Pasada");
        EXPECT_EQ(f.db->fieldNames(QStringLiteral("General")).value(), before + added) << c.lanes;
        EXPECT_EQ(f.column("SELECT Manga || '/' || Estado FROM EstadoCarrera"), QStringList{"0/NO"}) << c.lanes;
        // A later save leaves the columns and the heat states alone.
        ASSERT_TRUE(saveRaceValues(*f.db, in).ok());
        EXPECT_EQ(f.db->fieldNames(QStringLiteral("General")).value(), before + added) << c.lanes;
        // A second row would mean that the later save was taken for a first one.
        EXPECT_EQ(f.value("SELECT COUNT(*) FROM EstadoCarrera").toInt(), 1) << c.lanes;
    }
}

TEST(RaceValues, FirstSaveWithTimedHeatPassesAndGroupings)
{
    RaceFile f;
    // In order: lanes, list, timed heat and its lane, passes and their number, groupings and their
    // number. Each of the last three is a check box followed by the text of its box.
    RaceValuesInput in{6, "1,4,2,5,3,6,", true, "3", true, "3", true, "2"};
    auto saved = saveRaceValues(*f.db, in);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->passes, 3);
    EXPECT_TRUE(saved->crono);
    EXPECT_EQ(f.column("SELECT Manga || '/' || Estado FROM EstadoCarrera"), QStringList{"0/Pendiente"});
    // Compared with 0 because the column serves as a yes or no; the number that stands for yes is
    // left open.
    EXPECT_NE(f.value("SELECT crono FROM Config").toInt(), 0);
    EXPECT_EQ(f.value("SELECT CarrilCrono FROM Config").toInt(), 3);
    EXPECT_EQ(f.value("SELECT Repeticion FROM Config").toInt(), 3);
    EXPECT_NE(f.value("SELECT agrupacions FROM Config").toInt(), 0);
    EXPECT_EQ(f.value("SELECT NumAgrupacions FROM Config").toInt(), 2);
}

TEST(RaceValues, LaterSaveKeepsTheTimedHeatAndLeavesGeneralAndStatesAlone)
{
    RaceFile f;
    ASSERT_TRUE(saveRaceValues(*f.db, RaceValuesInput{4, "1,2,3,4,", false, "", false, "", false, ""}).ok());
    // Moved off 0 so that the reset by the later save can be seen below.
    f.exec(*f.db, "UPDATE Config SET CambioCarrilActual = 2");
    const QStringList columns = f.db->fieldNames(QStringLiteral("General")).value();
    // The timed heat is checked now, with a lane: only the lane is written.
    auto saved = saveRaceValues(*f.db, RaceValuesInput{4, "4,3,2,1,", true, "2", true, "5", false, "9"});
    ASSERT_TRUE(saved.ok());
    EXPECT_FALSE(saved->firstSave);
    // The box is ticked in this input, but whether there is a timed heat was settled by the first
    // save; the result reports the stored choice and not the one passed in.
    EXPECT_FALSE(saved->crono);
    EXPECT_EQ(saved->carrilCrono.toInt(), 2);
    EXPECT_EQ(f.db->fieldNames(QStringLiteral("General")).value(), columns);
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM EstadoCarrera").toInt(), 1);
    EXPECT_EQ(f.value("SELECT CambioCarril FROM Config").toString(), "4,3,2,1,");
    EXPECT_EQ(f.value("SELECT Repeticion FROM Config").toInt(), 5);
    EXPECT_EQ(f.value("SELECT CambioCarrilActual FROM Config").toInt(), 0);
    // An empty lane box leaves the stored lane.
    ASSERT_TRUE(saveRaceValues(*f.db, RaceValuesInput{4, "4,3,2,1,", false, "", false, "", false, ""}).ok());
    EXPECT_EQ(f.value("SELECT CarrilCrono FROM Config").toInt(), 2);
}

// The columns, the heat row and the settings of a first save stand or fall together. A file left
// with its lane columns but without the heat row would be neither new nor saved.
TEST(RaceValues, AFailedFirstSaveLeavesTheFileAsItWas)
{
    RaceFile f;
    // The heat-state row cannot be added: the columns already added go too.
    f.exec(*f.db, "CREATE TRIGGER refuse BEFORE INSERT ON EstadoCarrera BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Read after the trigger is in place and before the save, as the state the failed save has to
    // return to.
    const QStringList columns = f.db->fieldNames(QStringLiteral("General")).value();
    auto saved = saveRaceValues(*f.db, RaceValuesInput{4, "1,2,3,4,", false, "", false, "", false, ""});
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(f.db->fieldNames(QStringLiteral("General")).value(), columns);
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM EstadoCarrera").toInt(), 0);
    EXPECT_EQ(f.value("SELECT CambioCarril FROM Config").toString(), "");
    // Once the cause is gone the first save runs in full.
    f.exec(*f.db, "DROP TRIGGER refuse");
    auto again = saveRaceValues(*f.db, RaceValuesInput{4, "1,2,3,4,", false, "", false, "", false, ""});
    ASSERT_TRUE(again.ok());
    // Still a first save: the failed attempt left nothing behind by which the file would count as
    // already saved.
    EXPECT_TRUE(again->firstSave);
    EXPECT_TRUE(f.db->fieldExists("General", "Pasada").value());
}

TEST(RaceValues, PassesGroupingsAndTimedLaneThatCannotBeStoredStopTheSave)
{
    RaceFile f;
    // Passes that are empty, not a number, 0 or 300 are refused, as are -1 groupings. In the last
    // row the timed heat is not ticked and its lane "x" still stops the save, whereas an empty
    // lane is accepted.
    const RaceValuesInput bad[] = {
        {4, "1,2,3,4,", false, "", true, "", false, ""},
        {4, "1,2,3,4,", false, "", true, "x", false, ""},
        {4, "1,2,3,4,", false, "", true, "0", false, ""},
        {4, "1,2,3,4,", false, "", true, "300", false, ""},
        {4, "1,2,3,4,", false, "", false, "", true, "-1"},
        {4, "1,2,3,4,", false, "x", false, "", false, ""},
    };
    // The cases share one file, so each remains a first save; the missing heat row shows that the
    // refused one before it wrote nothing.
    for (const auto& in : bad) {
        EXPECT_FALSE(saveRaceValues(*f.db, in).ok()) << in.passes.toStdString() << in.groups.toStdString();
        EXPECT_EQ(f.value("SELECT COUNT(*) FROM EstadoCarrera").toInt(), 0);
    }
    // The lane must lie between 1 and the number of lanes, both ends included.
    EXPECT_TRUE(timedLaneFits("4", 4));
    EXPECT_FALSE(timedLaneFits("5", 4));
    EXPECT_FALSE(timedLaneFits("0", 4));
    EXPECT_FALSE(timedLaneFits("-1", 4));
}

TEST(Participants, PilotsAreAddedOnceAndReplacedTogether)
{
    RaceFile f;
    EXPECT_TRUE(addRacePilot(*f.db, {7, "Ana", "O'Neill"}).value());
    // The code identifies a pilot, not the name: a second 7 is turned down although the name
    // differs. This is an answer of false, not an error, so value() can be read.
    EXPECT_FALSE(addRacePilot(*f.db, {7, "Otra", "Vez"}).value());
    // Gives the old pilot a ranking, so that the replacement can be seen to remove his row and to
    // start the new ones at 0.
    f.exec(*f.db, "UPDATE PilotsCursa SET Ranking = 4");
    ASSERT_TRUE(replaceRacePilots(*f.db, {{1, "A", "B"}, {2, "C", "D"}}).ok());
    EXPECT_EQ(f.column("SELECT Codi || ':' || Nom || ':' || Ranking FROM PilotsCursa ORDER BY Codi"),
              QStringList({"1:A:0", "2:C:0"}));
}

TEST(Participants, TeamsComeAndGoWithTheirPilotsByCode)
{
    RaceFile f;
    // The master data are chosen for their collisions: two teams named Rojos with codes 2 and 3,
    // an apostrophe in a team name, and pilot 11 listed in both team 1 and team 3.
    for (const char* sql :
         {"INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'L''Escuderia')",
          "INSERT INTO Equips (Codi, NomEquip) VALUES (2, 'Rojos')", "INSERT INTO Equips (Codi, NomEquip) VALUES (3, 'Rojos')",
          "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (1, 10, 'Ana', 'Sol')",
          "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (1, 11, 'Bea', 'Mar')",
          "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (2, 20, 'Carl', 'Rio')",
          "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (3, 30, 'Dani', 'Luz')",
          "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (3, 11, 'Bea', 'Mar')"})
        f.exec(*f.master, sql);
    auto a = addRaceTeam(*f.db, *f.master, {1, "L'Escuderia"});
    ASSERT_TRUE(a.ok()) << a.error().description.toStdString();
    EXPECT_TRUE(a->added);
    EXPECT_EQ(a->pilotsAdded, 2);
    // Adding a team that is already there succeeds and reports added as false, so callers must
    // look at the flag and not just at ok().
    EXPECT_FALSE(addRaceTeam(*f.db, *f.master, {1, "L'Escuderia"}).value().added);
    ASSERT_TRUE(addRaceTeam(*f.db, *f.master, {2, "Rojos"}).ok());
    // Bea is already in the race with team 1: she is not added twice.
    auto c = addRaceTeam(*f.db, *f.master, {3, "Rojos"});
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->pilotsAdded, 1);
    EXPECT_EQ(c->pilotsKept, 1);
    // Pilot 11 keeps the team she came with, so her row still carries code 1 after team 3 has been
    // added.
    EXPECT_EQ(f.column("SELECT Codi || ':' || NomEquip || ':' || CodiEquip FROM PilotsCursa ORDER BY Codi"),
              QStringList({"10:L'Escuderia:1", "11:L'Escuderia:1", "20:Rojos:2", "30:Rojos:3"}));
    EXPECT_EQ(f.column("SELECT Cognoms FROM EquipsCursa"), QStringList({" ", " ", " "}));

    // The apostrophe does not break the removal; the other "Rojos" keeps its pilot.
    ASSERT_TRUE(removeRaceTeam(*f.db, 1).ok());
    ASSERT_TRUE(removeRaceTeam(*f.db, 2).ok());
    // Pilots leave by the team code in their race row. Pilot 11 therefore goes with team 1
    // although team 3 lists her too, and pilot 30 stays because his Rojos is code 3 and not 2.
    EXPECT_EQ(f.column("SELECT Codi FROM PilotsCursa ORDER BY Codi"), QStringList({"30"}));
    EXPECT_EQ(f.column("SELECT Codi FROM EquipsCursa"), QStringList({"3"}));
    // A null code is refused as an error and is not read as a team without pilots.
    EXPECT_FALSE(removeRaceTeam(*f.db, QVariant()).ok());
}

TEST(Participants, ATeamWhosePilotsCannotBeWrittenIsNotAdded)
{
    RaceFile f;
    // The team needs a pilot in the master file, because the trigger fires on the insertion of a
    // pilot; without one the team would be added with no failure.
    f.exec(*f.master, "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (5, 50, 'E', 'F')");
    f.exec(*f.db, "CREATE TRIGGER refuse BEFORE INSERT ON PilotsCursa BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(addRaceTeam(*f.db, *f.master, {5, "Azul"}).ok());
    // The team row is taken back when its pilots fail, so no team is left in the race without
    // them.
    EXPECT_EQ(f.value("SELECT COUNT(*) FROM EquipsCursa").toInt(), 0);
}

// The entrants coded 0 of a file: the pilots of a race by pilots, the teams
// of a race by teams, in the order they were entered.
TEST(Participants, EntrantsCodedZeroAreFoundByTheRacesKindOfEntrant)
{
    RaceFile f(RaceTemplate::CarreraVET);
    // The stray blanks are deliberate: name and surname are trimmed and joined, giving "Joan
    // Vila". For a team the surname is a single blank, and the name must come out without a
    // trailing one.
    f.exec(*f.db, "INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (4, 'Ana', 'Puig'), (0, ' Joan ', 'Vila ')");
    f.exec(*f.db, "INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (0, 'Rojos', ' '), (2, 'Azul', ' '), "
                  "(0, 'Verdes', ' ')");
    EXPECT_EQ(zeroCodeEntrants(*f.db, false).value(), QStringList{"Joan Vila"});
    EXPECT_EQ(zeroCodeEntrants(*f.db, true).value(), (QStringList{"Rojos", "Verdes"}));
    EXPECT_EQ(zeroCodeQuestion(2, true, {"Rojos", "Verdes"}),
              "Teams of the race with code 0: Rojos, Verdes.\r\nIn the heats code 0 is an empty seat: their laps will "
              "be neither shown nor stored. Give them another code before starting.\r\nDo you want to start all the "
              "same?");
    f.exec(*f.db, "DELETE FROM EquipsCursa WHERE Codi = 0");
    EXPECT_TRUE(zeroCodeEntrants(*f.db, true).value().isEmpty());
}

TEST(Participants, TeamBandsAlternatePerRunOfOneTeam)
{
    // A band is 0 or 1 and changes when the team differs from the last named one; -1 marks a row
    // without a team. The band belongs to the run and not to the team: in A, B, C, C team C gets 0
    // again, as A had.
    const struct {
        QStringList teams;
        std::vector<int> bands;
    } cases[] = {
        {{}, {}},
        {{"A", "A", "B", "C", "C"}, {0, 0, 1, 0, 0}},
        {{"", "A", "", "A", "B"}, {-1, 0, -1, 0, 1}},  // a row without a team neither takes nor ends a band
        {{"A", "B", "A"}, {0, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(teamBands(c.teams), c.bands) << c.teams.join('|').toStdString();
}

TEST(HeatSelection, PlanLayoutCompletesTheLastHeat)
{
    // 9 seats, 3 lanes and 1 additional seat: 12 rows in three heats of 4.
    std::vector<PlanSeat> seats;
    // Seat 2 gets code 0, an empty seat; the other codes equal their seat numbers, which makes a
    // shifted row easy to see.
    for (int i = 1; i <= 9; ++i) seats.push_back({i == 2 ? 0 : i, QStringLiteral("N%1").arg(i), QStringLiteral("C%1").arg(i)});
    Table2D t;
    buildPlanLayout(t, seats, 3, 1);
    ASSERT_EQ(t.rowCount(), 12);
    // The heat number is filled in on blank rows as well: rows 0 to 3 are heat 1 and rows 8 to 11
    // heat 3.
    for (int r = 0; r < 12; ++r) EXPECT_EQ(t.number(r, 0), r / 4 + 1) << r;
    EXPECT_EQ(t.text(0, 1), "1");
    EXPECT_EQ(t.text(2, 1), "3");
    // The additional seat is the last row of a heat and has no seat number. The numbering starts
    // at 1 again on the next row, so row 4 is seat 1 of heat 2.
    EXPECT_TRUE(t.isEmptyCell(3, 1));
    EXPECT_EQ(t.text(4, 1), "1");
    EXPECT_TRUE(t.isEmptyCell(7, 1));
    EXPECT_EQ(t.text(1, 1), "2");  // an empty seat keeps its seat number
    EXPECT_EQ(t.text(1, 2), "");
    EXPECT_EQ(t.text(8, 1), "1");
    EXPECT_EQ(t.text(8, 2), "9");
    // Seat 9 is alone in heat 3; its two unfilled seats and the additional one make up the rows 9
    // to 11.
    for (int r = 9; r < 12; ++r) EXPECT_TRUE(t.isEmptyCell(r, 1) && t.isEmptyCell(r, 2)) << r;
    // The table is reused on purpose: a plan without seats must clear the twelve earlier rows.
    buildPlanLayout(t, {}, 3, 1);
    EXPECT_EQ(t.rowCount(), 0);
}

TEST(HeatSelection, TimedLayoutShowsTimesAndTheDoneMark)
{
    // The first number of a pilot is his row, not his place in the vector: Bea with 0 comes before
    // Ana with 1. The 5 of the last one lies outside a table of three rows.
    std::vector<TimedPilot> pilots{
        {1, 7, "Ana", "Sol", 999999, 12345, 3},
        {0, 8, "Bea", "Mar", 12, 1234567890LL, 0},
        {5, 9, "Out", "Side", 1, 1, 1},
    };
    Table2D t;
    EXPECT_EQ(buildTimedLayout(t, pilots, "2"), 1);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.text(0, 0), "0");
    // The timed lane is written beside the first pilot and left empty for the next.
    EXPECT_EQ(t.text(0, 1), "2");
    EXPECT_EQ(t.text(0, 2), "8");
    EXPECT_EQ(t.text(0, 5), "");  // two digits: no time shown
    EXPECT_EQ(t.text(0, 6), "");  // ten digits
    // The mark depends on the laps: Ana has 3 and gets X, Bea has 0 and keeps 0.
    EXPECT_EQ(t.text(1, 0), "X");
    EXPECT_TRUE(t.isEmptyCell(1, 1));
    // Read from the right: three digits of milliseconds, two of seconds, the rest minutes. 999999
    // becomes 9.99.999 and 12345 becomes 12.345.
    EXPECT_EQ(t.text(1, 5), "9.99.999");
    EXPECT_EQ(t.text(1, 6), "12.345");
    EXPECT_EQ(t.text(1, 7), "3");
}

}  // namespace race_rules_test
