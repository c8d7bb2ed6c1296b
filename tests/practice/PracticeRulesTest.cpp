// The practice's rules without widgets: the lane table (assignment,
// rotation, exchange, Delete), the team bands, the header sorts, the screen
// layout by width and lane count, the best-lap table, the clock and the
// statistics table.
#include "PracticeLanes.h"
#include "PracticeLayout.h"
#include "PracticeTables.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <ostream>

// This file's own names, apart from those of the files compiled with it.
namespace practice_rules_test {

using namespace vk;
using namespace vk::practice;

namespace {

// Pilots named by one letter; the code is the letter's place (A = 1).
std::vector<PracticePilot> pilots(const QString& letters)
{
    // The code depends on the input being capital letters from A. The S and T prefixes keep
    // surname and team apart from the first name: "C" gives code 3, name "C", surname "SC" and
    // team "TC".
    std::vector<PracticePilot> out;
    for (QChar c : letters)
        out.push_back({QVariant(c.unicode() - 'A' + 1), QString(c), QStringLiteral("S") + c, QStringLiteral("T") + c});
    return out;
}

// "A1 B2 C" : first names followed by their lane.
QString show(const Table2D& t)
{
    // Name and lane are joined with nothing between them, so a waiting pilot, whose lane is empty,
    // shows as a bare letter. One string thus checks both row order and lanes.
    QStringList cells;
    for (int r = 0; r < t.rowCount(); ++r) cells << t.text(r, mangas::practice::Nom) + t.text(r, mangas::practice::Carril);
    return cells.join(QLatin1Char(' '));
}

}  // namespace

TEST(PracticeLanes, AutomaticAssignment)
{
    // The three cases cover more pilots than lanes, fewer pilots than lanes and a single lane.
    // Pilots beyond the lane count stay in the table without a lane.
    struct Case {
        const char* list;
        int lanes;
        const char* expected;
    } cases[] = {
        {"ABCDEF", 4, "A1 B2 C3 D4 E F"},
        {"ABC", 4, "A1 B2 C3"},
        {"AB", 1, "A1 B"},
    };
    for (const Case& c : cases) {
        Table2D t;
        // A failed assignment has to stop the test here, because the checks below read row 0.
        ASSERT_TRUE(assignAutomatic(t, pilots(QString::fromLatin1(c.list)), c.lanes, false));
        EXPECT_EQ(show(t), QString::fromLatin1(c.expected)) << c.list;
        EXPECT_EQ(t.columnCount(), 4);
        EXPECT_EQ(t.text(0, mangas::practice::Codi), QStringLiteral("1"));
        EXPECT_EQ(t.text(0, mangas::practice::Cognoms), QStringLiteral("SA"));
    }
    // By teams the team goes to column 4; an empty list keeps the table.
    Table2D t;
    ASSERT_TRUE(assignAutomatic(t, pilots(QStringLiteral("AB")), 2, true));
    EXPECT_EQ(t.columnCount(), 5);
    EXPECT_EQ(t.text(1, mangas::practice::NomEquip), QStringLiteral("TB"));
    // The refusal must also leave the earlier rows alone, so the next line still expects A and B
    // from the call before.
    EXPECT_FALSE(assignAutomatic(t, {}, 2, true));
    EXPECT_EQ(show(t), QStringLiteral("A1 B2"));
    // A Null field is copied as the empty text.
    ASSERT_TRUE(assignAutomatic(t, {{QVariant(5), QVariant(), QVariant(), QVariant()}}, 2, false));
    EXPECT_EQ(t.value(0, mangas::practice::Nom), QVariant(QString()));
}

TEST(PracticeLanes, RotationSequences)
{
    struct Case {
        const char* list;
        int lanes;
        // Each entry is the table after one more turn, not a fresh start, so the strings chain.
        // The last row goes to the top and the others move down one, while the lane numbers stay
        // with the row positions: A1 B2 C3 becomes C1 A2 B3. Three pilots are back at the start
        // after three turns.
        std::vector<const char*> turns;
    } cases[] = {
        {"ABCDEF", 4, {"F1 A2 B3 C4 D E", "E1 F2 A3 B4 C D", "D1 E2 F3 A4 B C"}},
        {"ABC", 4, {"C1 A2 B3", "B1 C2 A3", "A1 B2 C3"}},
        {"ABCD", 4, {"D1 A2 B3 C4"}},
        {"A", 4, {"A1", "A1"}},
    };
    for (const Case& c : cases) {
        Table2D t;
        // The table is built with teams because rotate below is also called with true.
        assignAutomatic(t, pilots(QString::fromLatin1(c.list)), c.lanes, true);
        for (const char* expected : c.turns) {
            const Rotation r = rotate(t, c.lanes, true);
            // A single pilot has nobody to change with, so the turn reports Unchanged and the
            // table stays A1. The other lists have several rows and must report Rotated.
            EXPECT_EQ(r, t.rowCount() == 1 ? Rotation::Unchanged : Rotation::Rotated);
            EXPECT_EQ(show(t), QString::fromLatin1(expected)) << c.list;
        }
    }
    // The code moved to the top is a number; the team moves with it.
    Table2D t;
    assignAutomatic(t, pilots(QStringLiteral("ABC")), 2, true);
    rotate(t, 2, true);
    // With three pilots on two lanes, C is the one waiting in the last row, so one turn brings
    // code 3 and team TC to row 0.
    EXPECT_EQ(t.value(0, mangas::practice::Codi), QVariant(qlonglong(3)));
    EXPECT_EQ(t.text(0, mangas::practice::NomEquip), QStringLiteral("TC"));
    Table2D empty;
    EXPECT_EQ(rotate(empty, 4, false), Rotation::Empty);
}

TEST(PracticeLanes, CustomDropsExchangesAndDelete)
{
    Table2D t;
    assignCustom(t);
    const auto p = pilots(QStringLiteral("ABCD"));
    // Index 0 comes twice on purpose: a pilot already in the table can be added again. A and B
    // fill the two lanes, then C and the second A wait.
    for (int i : {0, 1, 2, 0}) addPilot(t, p[size_t(i)], 2, false);
    EXPECT_EQ(show(t), QStringLiteral("A1 B2 C A"));
    // A waiting row dropped on lane 1: the pilots change places, not the lanes.
    ASSERT_TRUE(exchangeRows(t, 2, 0, false));
    EXPECT_EQ(show(t), QStringLiteral("C1 B2 A A"));
    // Both refusals are about row numbers: a row exchanged with itself, and row 7 in a table of
    // four rows.
    EXPECT_FALSE(exchangeRows(t, 1, 1, false));
    EXPECT_FALSE(exchangeRows(t, 1, 7, false));

    // Delete renumbers from the top, whichever row is current afterwards.
    struct Case {
        const char* list;
        int lanes;
        // Zero-based row to delete. In "ABCDEF" with 2 lanes, row 4 is E, who is waiting, so the
        // lanes of A and B don't change. Deleting row 0 of "ABCD" with 3 lanes moves everybody up
        // and gives D, who was waiting, lane 3.
        int row;
        const char* expected;
    } cases[] = {
        {"ABCD", 3, 0, "B1 C2 D3"},
        {"ABCDEF", 2, 0, "B1 C2 D E F"},
        {"ABCDEF", 2, 4, "A1 B2 C D F"},
        {"AB", 2, 1, "A1"},
    };
    for (const Case& c : cases) {
        Table2D d;
        assignAutomatic(d, pilots(QString::fromLatin1(c.list)), c.lanes, false);
        ASSERT_TRUE(deleteRow(d, c.row, c.lanes));
        EXPECT_EQ(show(d), QString::fromLatin1(c.expected));
    }
    Table2D d;
    // An empty table has no row 0, so there is nothing to delete and the call returns false.
    EXPECT_FALSE(deleteRow(d, 0, 2));
}

TEST(PracticeLanes, LaneCountColoursBandsAndSorts)
{
    struct Count {
        const char* text;
        std::optional<int> lanes;
    } counts[] = {{"", {}}, {"x", {}}, {"0", {}}, {"-2", {}}, {"1", 1}, {" 8 ", 8}, {"32", 32}, {"33", {}}};
    // Whole numbers from 1 to 32 are accepted, with spaces around them ignored. Empty text,
    // letters, zero, negatives and 33 all give no value instead of being brought into range.
    for (const Count& c : counts) EXPECT_EQ(laneCount(QString::fromLatin1(c.text)), c.lanes) << c.text;

    Table2D t;
    assignAutomatic(t, pilots(QStringLiteral("ABC")), 2, false);
    EXPECT_EQ(laneRowColour(t, 0), kOnLaneColour);
    // Row 2 is C, waiting because there are only two lanes, and a waiting row gets no colour.
    EXPECT_EQ(laneRowColour(t, 2), std::nullopt);

    // Neighbouring rows of one team share a colour. The blank team gets none and doesn't use up a
    // turn of the colours: Azul, right after it, is still yellow against the orange of Rojo before
    // it.
    const auto bands = teamBands({QStringLiteral("Rojo"), QStringLiteral("Rojo"), QString(), QStringLiteral("Azul"),
                                  QStringLiteral("Rojo"), QStringLiteral("Rojo")});
    const std::vector<std::optional<uint32_t>> expected{TeamBands::kOrange, TeamBands::kOrange, std::nullopt,
                                                        TeamBands::kYellow, TeamBands::kOrange, TeamBands::kOrange};
    EXPECT_EQ(bands, expected);

    // Each sortable column comes first in its ORDER BY and the other two break ties. The whole
    // text is compared, so even letter case and the spacing after commas count.
    EXPECT_EQ(sortSource(0), QStringLiteral("SELECT * FROM pilotscursa ORDER BY Codi, nom,cognoms"));
    EXPECT_EQ(sortSource(1), QStringLiteral("SELECT * FROM pilotscursa ORDER BY Nom, cognoms,codi"));
    EXPECT_EQ(sortSource(2), QStringLiteral("SELECT * FROM pilotscursa ORDER BY Cognoms, nom, codi"));
    // Columns 3 and 4 have field names, as checked below, but no sort of their own.
    EXPECT_EQ(sortSource(3), std::nullopt);
    EXPECT_EQ(sortSource(4), std::nullopt);
    EXPECT_EQ(columnField(3), QStringLiteral("VecesEntre"));
    EXPECT_EQ(columnField(4), QStringLiteral("NomEquip"));
}

namespace {

// Panel sizes by class: width by Ample, height by Alt (pixels).
QSize fakeSize(int ample, int alt)
{
    // Simple round sizes let the expected coordinates be worked out by hand. Ample indexes the
    // array directly, so it must be 0, 1 or 2.
    const int w[] = {100, 150, 200};
    // Every alt other than 0 and 1 gives 300, which covers the alt 3 of the 12-lane case.
    const int h = alt == 0 ? 150 : alt == 1 ? 200 : 300;
    return {w[ample], h};
}

QString places(const PracticeLayout& l, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const PanelPlace& p = l.panels[size_t(i)];
        // A hidden panel still prints its position, with an "h" after it, so the test sees where
        // it was put.
        out << QStringLiteral("%1,%2%3").arg(p.at.x()).arg(p.at.y()).arg(p.visible ? "" : "h");
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(PracticeLayoutTest, BandsByWidthAndLanes)
{
    struct Case {
        int lanes;
        double width;
        ScreenClass cls;
        // The count is how many panels are compared from the first, not how many are shown. With 3
        // lanes it is 5, to prove that the fourth and fifth are placed but hidden.
        int ample, alt, count;
        // Positions follow from fakeSize. For 8 lanes at 1280 a panel is 200 by 200: the second
        // column starts at 24 + 200 + 24 = 248 and the second row at 16 + 200 + 16 = 232. For 12
        // lanes panels are 100 wide and touch, and the second row starts at 4 + 300 + 4 = 308.
        const char* places;
    } cases[] = {
        // 2 x 4, first top 16, first left 24, 24 apart.
        {8, 1280, ScreenClass::Large, 2, 1, 8,
         "24,16 248,16 472,16 696,16 24,232 248,232 472,232 696,232"},
        {8, 1024, ScreenClass::Large, 2, 1, 2, "24,16 248,16"},
        {3, 1024, ScreenClass::Large, 2, 1, 5, "24,16 248,16 472,16 696,16h 24,232h"},
        // Rows of 5, 5 and 6, 8 apart, each row from the left edge.
        {16, 800, ScreenClass::Small, 0, 0, 16,
         "0,4 108,4 216,4 324,4 432,4 0,158 108,158 216,158 324,158 432,158 "
         "0,312 108,312 216,312 324,312 432,312 540,312"},
        {4, 800, ScreenClass::Small, 1, 1, 4, "4,4 158,4 312,4 466,4"},
        {12, 1280, ScreenClass::Large, 0, 3, 9, "0,4 100,4 200,4 300,4 400,4 500,4 600,4 700,4 0,308"},
        {20, 1280, ScreenClass::Large, 0, 1, 9, "0,8 100,8 200,8 300,8 400,8 500,8 600,8 700,8 0,216"},
    };
    for (const Case& c : cases) {
        const PracticeLayout l = layoutPractice(c.lanes, c.width, fakeSize);
        EXPECT_EQ(l.cls, c.cls);
        EXPECT_FALSE(l.gridFormat);
        EXPECT_EQ(l.panels[0].Ample, c.ample);
        EXPECT_EQ(l.panels[0].Alt, c.alt);
        EXPECT_EQ(places(l, c.count), QString::fromLatin1(c.places)) << c.lanes << " at " << c.width;
        // Visibility is an optional, so the expected value is wrapped to tell "shown" from "not
        // set".
        EXPECT_EQ(l.TDBTotal.visible, std::optional<bool>(true));
    }
    // 25 lanes on a large screen: rows of 8, 8, 8 and one shown in the fourth.
    const PracticeLayout l25 = layoutPractice(25, 1024, fakeSize);
    // All four rows of eight get a place, even the panels that stay hidden. Index 24 is the 25th
    // lane, the last one shown.
    EXPECT_TRUE(l25.panels[31].placed);
    EXPECT_TRUE(l25.panels[24].visible);
    EXPECT_FALSE(l25.panels[25].visible);
    EXPECT_EQ(l25.panels[24].at, QPoint(0, 3 * (150 + 4) + 4));
    // Side controls of each class.
    EXPECT_EQ(l25.TDBTotal.left, 899);
    EXPECT_EQ(l25.lblTemps.left, 990);
    const PracticeLayout small = layoutPractice(4, 600, fakeSize);
    EXPECT_EQ(small.cls, ScreenClass::Small);
    EXPECT_EQ(small.TDBPos.height, 270);
    EXPECT_EQ(small.lblPan.width, 200);
}

TEST(PracticeLayoutTest, GridFormatDesignPlacesAndTooManyLanes)
{
    // The same 20 lanes get panels at width 1280 but the grid format at 800. There all panels are
    // hidden and TDBEntre is shown in place of TDBTotal.
    const PracticeLayout grid = layoutPractice(20, 800, fakeSize);
    EXPECT_TRUE(grid.gridFormat);
    for (const PanelPlace& p : grid.panels) EXPECT_FALSE(p.visible);
    EXPECT_EQ(grid.TDBTotal.visible, std::optional<bool>(false));
    EXPECT_EQ(grid.TDBEntre.visible, std::optional<bool>(true));
    EXPECT_EQ(grid.TDBEntre.top, 50);
    EXPECT_EQ(grid.Command1.left, 10);
    EXPECT_EQ(grid.lblTemps.left, 600);

    // A width of neither class keeps every design place; the first n show.
    const PracticeLayout design = layoutPractice(10, 1000, fakeSize);
    EXPECT_EQ(design.cls, ScreenClass::Design);
    // Positions stay unset here so that the design ones hold, yet visibility still follows the
    // lane count: index 9 is the tenth and last shown.
    EXPECT_FALSE(design.panels[0].placed);
    EXPECT_TRUE(design.panels[9].visible);
    EXPECT_FALSE(design.panels[10].visible);
    EXPECT_FALSE(design.TDBTotal.left.has_value());
    EXPECT_EQ(designPlace(9), QPoint(108, 184));

    // 33 is one above the highest count laneCount accepts.
    EXPECT_TRUE(layoutPractice(33, 1280, fakeSize).tooManyLanes);
}

TEST(PracticeTablesTest, ClockAndBestLapTexts)
{
    struct Clock {
        int64_t s;
        const char* text;
    } clocks[] = {{0, "00"},        {59, "59"},          {60, "60"},         {61, "01:01"},
                  {90, "01:30"},    {3600, "60:00"},     {3601, "01:00:01"}, {5430, "01:30:30"},
                  {95, "01:35"},    {36000, "10:00:00"}};
    // The larger unit appears only once its limit is passed: 60 stays "60" and 61 becomes "01:01",
    // 3600 stays "60:00" and 3601 becomes "01:00:01". 5430 is 3600 + 1800 + 30, hence "01:30:30".
    for (const Clock& c : clocks) EXPECT_EQ(clockText(c.s), QString::fromLatin1(c.text)) << c.s;

    struct Best {
        // The value is split by its decimal digits, not divided by 60: 123456 reads as 1, 23 and
        // 456. Short texts are padded with spaces to eight characters, so 987 gets five in front,
        // while longer ones simply grow.
        int64_t v;
        const char* text;
    } bests[] = {{987, "     987"},     {5, "     005"},      {23456, "  23.456"}, {4567, "  04.567"},
                 {123456, "1.23.456"},  {1234567, "12.34.567"}, {10000000, "1.00.00.000"}};
    for (const Best& b : bests) EXPECT_EQ(bestLapText(b.v), QString::fromLatin1(b.text)) << b.v;
}

TEST(PracticeTablesTest, BestLapTableSortsByTimeThenLane)
{
    struct Case {
        // Position in the list is the lane, starting at 1, and 0 means no lap yet. Such lanes go
        // last, in lane order: {0, 987, 0, 986} gives 4, 2, 1, 3. Equal times also keep lane
        // order.
        std::vector<int64_t> fast;
        const char* order;  // lanes top to bottom
    } cases[] = {
        {{23456, 0, 23456}, "1 3 2"},
        {{0, 0, 0}, "1 2 3"},
        {{30000, 25000, 123456, 10000000}, "2 1 3 4"},
        {{0, 987, 0, 986}, "4 2 1 3"},
    };
    for (const Case& c : cases) {
        std::vector<LaneBest> lanes;
        for (size_t i = 0; i < c.fast.size(); ++i) lanes.push_back({QString::number(i + 1), c.fast[i]});
        Table2D t;
        fillBestLaps(t, lanes);
        QStringList order;
        for (int r = 0; r < t.rowCount(); ++r) order << t.text(r, tiempos::Carril);
        EXPECT_EQ(order.join(QLatin1Char(' ')), QString::fromLatin1(c.order));
        for (int r = 0; r < t.rowCount(); ++r) {
            // No input holds 9999999, so a row with it got the value from fillBestLaps. It must
            // show an empty text instead of a formatted time.
            if (t.number(r, tiempos::Valor) == 9999999) {
                EXPECT_EQ(t.text(r, tiempos::Texto), QString());
            }
        }
    }
    Table2D pos;
    fillPositions(pos, 3);
    EXPECT_EQ(pos.text(2, 0), QStringLiteral("3"));
}

TEST(PracticeTablesTest, EntreFromTheLaneTable)
{
    Table2D lanes;
    assignAutomatic(lanes, pilots(QStringLiteral("AB")), 4, false);
    Table2D entre;
    std::vector<QString> names;
    // The lane count passed here decides the rows, not the number of pilots. Lane 3 has nobody, so
    // it keeps its label, while its code and its entry in names are empty; names therefore stays
    // in step with the lanes.
    prepareEntre(entre, lanes, 3, &names);
    EXPECT_EQ(entre.rowCount(), 3);
    EXPECT_EQ(entre.columnCount(), 6);
    EXPECT_EQ(entre.text(2, entre::practice::Carril), QStringLiteral("Carril 3"));
    EXPECT_EQ(entre.text(1, entre::practice::Codi), QStringLiteral("2"));
    EXPECT_EQ(entre.text(1, entre::practice::Piloto), QStringLiteral("SB, B"));
    EXPECT_EQ(entre.text(2, entre::practice::Codi), QString());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("SA, A"), QStringLiteral("SB, B"), QString()}));
}

TEST(PracticeTablesTest, StatisticsByPilotAndLane)
{
    // Lane, laps and best are QVariant so that a row can carry a missing value, as Luis does on
    // lane 2.
    auto row = [](int code, const char* nom, QVariant lane, QVariant laps, QVariant best) {
        return StatRow{code, QString::fromLatin1(nom), QStringLiteral("S"), lane, laps, best};
    };
    const std::vector<StatRow> rows{
        row(7, "Ana", 1, 12, 23456),
        row(8, "Luis", 2, 5, QVariant()),   // laps without a best time
        row(7, "Ana", 3, 4, 123456),        // Ana again after Luis: same row
        row(8, "Luis", 9, 3, 22222),        // a lane outside the practice
        row(9, "Eva", 1, 2, 987),           // three digits unchanged
        row(9, "Eva", 2, 1, 12),            // two digits: no text
        row(9, "Eva", 4, 1, 1234567890),    // ten digits: no text
    };
    Table2D t;
    ASSERT_TRUE(buildStatistics(t, rows, 4));
    ASSERT_EQ(t.rowCount(), 3);
    // Three pilot columns are followed by laps and best time for each lane, 3 + 2 * 4 = 11 here.
    // Lane 3 starts at column 3 + 2 * 2 = 7, which is where Ana's 4 laps appear.
    EXPECT_EQ(t.columnCount(), entreg::columns(4));
    auto line = [&](int r) {
        QStringList cells;
        for (int c = 0; c < t.columnCount(); ++c) cells << t.text(r, c);
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(line(0), QStringLiteral("7|Ana|S|12|23.456|||4|1.23.456||"));
    // The row for lane 9 leaves no trace: it adds no column and its 3 laps are not counted
    // elsewhere.
    EXPECT_EQ(line(1), QStringLiteral("8|Luis|S|||5|||||"));
    // Laps are kept even when the best time has too few or too many digits to be shown, so lanes 2
    // and 4 have a 1 followed by an empty cell.
    EXPECT_EQ(line(2), QStringLiteral("9|Eva|S|2|987|1||||1|"));

    // With no rows to show, buildStatistics returns false and must leave the old contents, so the
    // table starts with a value that can be recognised afterwards.
    Table2D kept(1, 1);
    kept.set(0, entreg::Codi, 5);
    EXPECT_FALSE(buildStatistics(kept, {}, 4));
    EXPECT_EQ(kept.text(0, entreg::Codi), QStringLiteral("5"));
}

}  // namespace practice_rules_test
