// The heat plan's operations as pure table cases: generation, hand layout,
// heats added and removed, "Todos los Pilotos", the Delete key, the drops of
// drag and drop and the heat colours.
#include "HeatColours.h"
#include "HeatPlan.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace heat_plan_test {

using namespace vk;
using namespace vk::heatplan;

namespace {

// Makes one participant per letter, coded from 1 in order, with the letter plus "z" as surname:
// "AB" gives 1/A/Az and 2/B/Bz.
std::vector<Participant> people(const QString& names)
{
    std::vector<Participant> out;
    int code = 1;
    for (const QChar c : names) out.push_back({code++, QString(c), QString(c) + QStringLiteral("z")});
    return out;
}

// A heat takes lanes + additional rows, so shape(4, 1) stands for five seats a heat.
PlanShape shape(int lanes, int additional = 0) { return {lanes, additional}; }

// Each row as "heat|lane|code|name" for compact comparison.
QStringList rowsOf(const Table2D& t)
{
    // A cell never written and one holding "" look the same here, so tests that care about the
    // difference ask isEmptyCell() as well.
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(t.text(r, mangas::race::Heat), t.text(r, mangas::race::Lane), t.text(r, mangas::race::Codi),
                        t.text(r, mangas::race::Nom));
    return out;
}

// A race plan from compact rows "heat|lane|code".
Table2D plan(const QStringList& rows)
{
    Table2D t(int(rows.size()), mangas::race::Columns);
    // Part k goes to column k, so the text must follow the column order. An empty part leaves its
    // cell unwritten, and a row with a code also gets a name made from it: "1|2|7" is named N7.
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList c = rows[r].split('|');
        for (int k = 0; k < c.size(); ++k)
            if (!c[k].isEmpty()) t.set(r, k, c[k]);
        if (c.size() > mangas::race::Codi && !c[mangas::race::Codi].isEmpty())
            t.set(r, mangas::race::Nom, QStringLiteral("N") + c[mangas::race::Codi]);
    }
    return t;
}

// A timed-heat list from codes; "*" after a code marks a pilot with laps.
Table2D timedList(const QStringList& codes, const QString& lane = QStringLiteral("3"))
{
    std::vector<Participant> ps;
    // The star is taken off the code but stays in the name: "2*" becomes code 2, name N2*.
    for (const QString& c : codes) ps.push_back({QString(c).remove('*'), QStringLiteral("N") + c, QString()});
    Table2D t;
    buildTimedList(t, ps, lane);
    for (int r = 0; r < codes.size(); ++r)
        if (codes[r].endsWith('*')) t.set(r, mangas::timed::Laps, 4);
    // The done mark is derived from the laps, so it has to be set after them.
    markDoneRows(t);
    return t;
}

QStringList codesOf(const Table2D& t)
{
    // Reads the code through mangas::seat, which serves race plans and timed lists alike.
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.text(r, mangas::seat::Codi);
    return out;
}

}  // namespace

TEST(HeatPlanGeneration, WorkedExampleAndHeatCounts)
{
    // Six participants, four lanes, list 1,2,3,4,0.
    Table2D t;
    // Six participants over four lanes need two heats, since the additional seat takes nobody: 2
    // heats x 5 seats = 10 rows, and E opens heat 2 at row 5.
    EXPECT_EQ(generateRacePlan(t, people("ABCDEF"), shape(4, 1)), 2);
    EXPECT_EQ(rowsOf(t), (QStringList{"1|1|1|A", "1|2|2|B", "1|3|3|C", "1|4|4|D", "1|||", "2|1|5|E", "2|2|6|F",
                                      "2|3||", "2|4||", "2|||"}));
    EXPECT_TRUE(t.isEmptyCell(7, mangas::race::Codi));   // a lane seat past the last participant: never written
    EXPECT_FALSE(t.isEmptyCell(4, mangas::race::Codi));  // an additional seat holds ""
    // The generation writes lanes as text, while the hand layout writes them as numbers.
    EXPECT_EQ(t.value(0, mangas::race::Lane).typeId(), QMetaType::QString);

    // Heats are participants / lanes rounded up: 8 / 4 = 2, 5 / 4 gives 2, and 1 / 4 still gives
    // one heat.
    const struct {
        int participants, lanes, heats;
    } counts[] = {{8, 4, 2}, {5, 4, 2}, {4, 4, 1}, {1, 4, 1}};
    for (const auto& c : counts) {
        Table2D g;
        // The repeated letter gives equal names, but people() still hands out distinct codes.
        EXPECT_EQ(generateRacePlan(g, people(QString(c.participants, 'A')), shape(c.lanes)), c.heats);
        EXPECT_EQ(g.rowCount(), c.heats * c.lanes);
    }
    // No participants, or no lanes: the old plan stays.
    Table2D kept = plan({"1|1|9"});
    EXPECT_EQ(generateRacePlan(kept, {}, shape(4)), 0);
    EXPECT_EQ(generateRacePlan(kept, people("AB"), shape(0)), 0);
    EXPECT_EQ(rowsOf(kept), QStringList{"1|1|9|N9"});
}

TEST(HeatPlanGeneration, AdditionalSeatsStandLastInEveryLayout)
{
    // List 1,0,2,3,4: one additional seat, the last of each heat, in the
    // generation, the hand layout and "Añadir manga" alike (as the heat
    // loading of the run reads them).
    const PlanShape s = shape(4, 1);
    Table2D automatic;
    generateRacePlan(automatic, people("ABCDE"), s);
    EXPECT_EQ(rowsOf(automatic), (QStringList{"1|1|1|A", "1|2|2|B", "1|3|3|C", "1|4|4|D", "1|||", "2|1|5|E", "2|2||",
                                              "2|3||", "2|4||", "2|||"}));
    Table2D hand;
    // The five participants only set the number of heats. Nobody is seated, so two calls of
    // addHeat() on an empty table must give the same rows.
    EXPECT_EQ(layoutHandHeats(hand, 5, s), 2);
    Table2D added;
    addHeat(added, s);
    addHeat(added, s);
    EXPECT_EQ(rowsOf(hand), rowsOf(added));
    EXPECT_EQ(rowsOf(hand).mid(0, 5), (QStringList{"1|1||", "1|2||", "1|3||", "1|4||", "1|||"}));
    EXPECT_EQ(hand.value(0, mangas::race::Lane).typeId(), QMetaType::Int);
    EXPECT_TRUE(hand.isEmptyCell(4, mangas::race::Lane));
}

TEST(HeatPlanGeneration, HandLayoutTimedListAndHeatsAfterTheTimedHeat)
{
    // Without participants the hand layout still offers one heat, unlike the generation, which
    // gives none. Four fill one heat of four lanes and the fifth opens a second; the additional
    // seat does not count.
    const struct {
        int participants, heats;
    } cases[] = {{0, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 2}};
    for (const auto& c : cases) {
        Table2D t;
        EXPECT_EQ(layoutHandHeats(t, c.participants, shape(4, 1)), c.heats) << c.participants;
        EXPECT_EQ(t.rowCount(), c.heats * 5);
        EXPECT_TRUE(placedCodes(t).isEmpty());
    }

    Table2D timed;
    buildTimedList(timed, people("ABC"), QStringLiteral("2"));
    ASSERT_EQ(timed.rowCount(), 3);
    EXPECT_EQ(timed.columnCount(), 8);
    // The lane label belongs to the first row alone.
    EXPECT_EQ(timed.text(0, mangas::timed::TimedLane), "2");
    EXPECT_TRUE(timed.isEmptyCell(1, mangas::timed::TimedLane));
    // A new record starts with the text "0" as its done mark and the number 0 for both times and
    // the laps.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(timed.text(r, mangas::timed::Done), "0");
        for (int c : {mangas::timed::Time1, mangas::timed::Time2, mangas::timed::Laps})
            EXPECT_EQ(timed.value(r, c), QVariant(0));
    }

    // Manga rows: an empty seat is code 0; rows run out inside heat 2.
    Table2D computed;
    // The rows fill the seats strictly in sequence, the additional one included: five of them make
    // heat 1, so D lands in the seat without a lane and E opens heat 2. The four seats after E get
    // a heat number but no lane, as no row was left for them.
    loadComputedHeats(computed,
                      {{3, "C", "c"}, {0, "0", "0"}, {1, "A", "a"}, {2, "B", "b"}, {4, "D", "d"}, {5, "E", "e"}},
                      shape(4, 1));
    EXPECT_EQ(rowsOf(computed), (QStringList{"1|1|3|C", "1|2||", "1|3|1|A", "1|4|2|B", "1||4|D", "2|1|5|E", "2|||",
                                             "2|||", "2|||", "2|||"}));
}

TEST(HeatPlanGeneration, AddAndRemoveHeats)
{
    // Seven rows with S = 5: padded to two heats, then the third appended.
    Table2D t = plan({"1|1|1", "1|2|2", "1|3|", "1|4|", "1||", "2|1|6", "2|2|7"});
    EXPECT_EQ(addHeat(t, shape(4, 1)), 3);
    // The 7 rows are padded to 10, and the new heat adds 5.
    EXPECT_EQ(t.rowCount(), 15);
    // Rows 10 to 14 are heat 3, so row 13 below is its lane 4; row 9 is padding and belongs to
    // heat 2.
    EXPECT_EQ(t.text(14, mangas::race::Heat), "3");
    EXPECT_EQ(t.text(9, mangas::race::Heat), "2");
    EXPECT_EQ(t.text(6, mangas::race::Codi), "7");  // codes do not move
    EXPECT_EQ(t.text(13, mangas::race::Lane), "4");

    // The result is the number of heats left, so 0 means the last one has just gone and -1 that
    // there was none to remove.
    EXPECT_EQ(removeLastHeat(t, shape(4, 1)), 2);
    EXPECT_EQ(t.rowCount(), 10);
    EXPECT_EQ(removeLastHeat(t, shape(4, 1)), 1);
    EXPECT_EQ(removeLastHeat(t, shape(4, 1)), 0);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(removeLastHeat(t, shape(4, 1)), -1);
}

TEST(HeatPlanFill, EmptySeatsInRowOrderAndTheRestLeftOver)
{
    Table2D t;
    layoutHandHeats(t, 2, shape(2, 1));
    t.set(1, mangas::race::Codi, QStringLiteral("2"));
    // Code 2 already sits in row 1, so it is passed over although the list still names it. Codes 5
    // and 6 take rows 0 and 2, and 7 finds no seat.
    const std::vector<Participant> unplaced = {{2, "B", "b"}, {5, "E", "e"}, {6, "F", "f"}, {7, "G", "g"}};
    // The result holds positions in the given list, not rows or codes: 1 and 2 are E and F.
    EXPECT_EQ(fillEmptySeats(t, unplaced), (std::vector<int>{1, 2}));
    EXPECT_EQ(codesOf(t), (QStringList{"5", "2", "6"}));  // the additional seat is filled too
}

TEST(HeatPlanDelete, EmptiesTheSeatOrRemovesTheTimedRow)
{
    Table2D race = plan({"1|1|4", "1|2|"});
    Removal r = removeSeat(race, 0, false, QString());
    // The released code tells the caller who is free again; heat and lane stay with the seat.
    EXPECT_EQ(r.released, "4");
    EXPECT_EQ(rowsOf(race), (QStringList{"1|1||", "1|2||"}));
    r = removeSeat(race, 1, false, QString());  // an empty seat: nobody released
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.released, "");
    EXPECT_FALSE(removeSeat(race, 5, false, QString()).changed);  // no current row

    Table2D timed = timedList({"1*", "2", "3"});
    // In a timed list the whole row goes, even a done one. Pilot 2 moves up to row 0, which then
    // needs the lane label that left with the old first row.
    r = removeSeat(timed, 0, true, QStringLiteral("3"));
    EXPECT_EQ(r.released, "1");
    EXPECT_EQ(codesOf(timed), (QStringList{"2", "3"}));
    EXPECT_EQ(timed.text(0, mangas::timed::TimedLane), "3");
    EXPECT_EQ(r.currentRow, 0);
    // Removing the last row moves the current row up, from 1 to 0; with no rows left it becomes
    // -1.
    r = removeSeat(timed, 1, true, QStringLiteral("3"));
    EXPECT_EQ(r.currentRow, 0);
    EXPECT_EQ(removeSeat(timed, 0, true, "3").currentRow, -1);
}

TEST(HeatPlanDrag, StartAndFeedback)
{
    Table2D timed = timedList({"1", "2*"});
    // A drag starts from an existing row whose pilot has no laps yet, and not from the done
    // column. Row 2 is past the end and -1 is no row.
    const struct {
        int row, column;
        bool starts;
    } starts[] = {{0, mangas::timed::TimedLane, true},
                  {0, mangas::timed::Done, false},
                  {1, mangas::timed::Codi, false},
                  {2, mangas::timed::Codi, false},
                  {-1, mangas::timed::Codi, false}};
    for (const auto& c : starts) EXPECT_EQ(canStartDrag(timed, c.row, c.column), c.starts) << c.row << "," << c.column;

    // A done row takes no drop from either source. Below the rows, at -1, a participant from
    // outside can be added, but a seat of the plan has nothing there to change places with.
    const struct {
        int row;
        bool fromPlan, allowed;
    } over[] = {{0, true, true}, {0, false, true}, {1, true, false}, {1, false, false}, {-1, true, false}, {-1, false, true}};
    for (const auto& c : over) EXPECT_EQ(dropAllowed(timed, c.row, c.fromPlan), c.allowed) << c.row << c.fromPlan;
}

TEST(HeatPlanDrop, ExchangesWithinTheGrid)
{
    // Row 8 is one past the last of the eight rows and counts as no target, just as -1 does. A
    // drop on the same seat moves nobody but is still reported as changed.
    const struct {
        const char* what;
        int from, to;
        DropVerdict verdict;
        QStringList codes;
    } race[] = {
        {"other heat", 0, 5, DropVerdict::Changed, {"", "2", "", "", "", "1", "", ""}},
        {"empty seat", 1, 2, DropVerdict::Changed, {"1", "", "2", "", "", "", "", ""}},
        {"itself", 0, 0, DropVerdict::Changed, {"1", "2", "", "", "", "", "", ""}},
        {"below the rows", 0, -1, DropVerdict::Nothing, {"1", "2", "", "", "", "", "", ""}},
        {"past the end", 0, 8, DropVerdict::Nothing, {"1", "2", "", "", "", "", "", ""}},
    };
    for (const auto& c : race) {
        Table2D t = plan({"1|1|1", "1|2|2", "1|3|", "1|4|", "2|1|", "2|2|", "2|3|", "2|4|"});
        EXPECT_EQ(exchangeSeats(t, c.from, c.to, false).verdict, c.verdict) << c.what;
        EXPECT_EQ(codesOf(t), c.codes) << c.what;
        EXPECT_EQ(t.text(5, mangas::race::Heat), "2") << c.what;  // heats and lanes stay with their seats
        EXPECT_EQ(t.text(5, mangas::race::Lane), "2") << c.what;
    }

    // The timed list: the lane label stays on row 0; done rows refuse.
    Table2D timed = timedList({"1", "2", "3*"});
    // This is the time of pilot 2, who sits in row 1. After the exchange it must be found in row
    // 0, because times travel with the pilot.
    timed.set(1, mangas::timed::Time1, QStringLiteral("12.345"));
    EXPECT_EQ(exchangeSeats(timed, 1, 0, true).verdict, DropVerdict::Changed);
    EXPECT_EQ(codesOf(timed), (QStringList{"2", "1", "3"}));
    EXPECT_EQ(timed.text(0, mangas::timed::TimedLane), "3");
    EXPECT_TRUE(timed.isEmptyCell(1, mangas::timed::TimedLane));
    EXPECT_EQ(timed.text(0, mangas::timed::Time1), "12.345");
    EXPECT_EQ(exchangeSeats(timed, 0, 2, true).verdict, DropVerdict::Nothing);
    EXPECT_EQ(codesOf(timed), (QStringList{"2", "1", "3"}));
}

TEST(HeatPlanDrop, ParticipantIntoTheRacePlan)
{
    const Participant p{9, "Ivo", "Paz"};
    const QStringList full = {"1|1|1", "1|2|2", "1|3|3", "1|4|4", "2|1|5", "2|2|6", "2|3|7", "2|4|8"};
    const QStringList hand = {"1|1|", "1|2|", "1|3|", "1|4|", "2|1|", "2|2|", "2|3|", "2|4|"};
    // The expected heat is the landing row / 4 + 1: row 6 gives 2, and row 8, below a full plan,
    // opens heat 3. A successful drop on the existing last row also appends one empty row, hence 9
    // rows after a drop on row 7.
    const struct {
        const char* what;
        QStringList rows;
        int to;
        DropVerdict verdict;
        QString released;
        int row;          // where the participant lands
        QString heat;     // heat written there
        int rowsAfter;
    } cases[] = {
        {"empty seat", hand, 2, DropVerdict::Changed, "", 2, "1", 8},
        {"row 6 is heat 2", hand, 6, DropVerdict::Changed, "", 6, "2", 8},
        {"row 7 is heat 2", hand, 7, DropVerdict::Changed, "", 7, "2", 9},
        {"occupied seat", full, 1, DropVerdict::Changed, "2", 1, "1", 8},
        {"last seat of a full plan", full, 7, DropVerdict::Changed, "8", 7, "2", 9},
        {"below the rows", full, -1, DropVerdict::Changed, "", 8, "3", 9},
        {"empty plan", {}, -1, DropVerdict::Changed, "", 0, "1", 1},
        {"already in another heat", QStringList{"1|1|9", "1|2|", "1|3|", "1|4|"}, 3, DropVerdict::AlreadyPlaced, "", -1, "", 4},
    };
    for (const auto& c : cases) {
        Table2D t = plan(c.rows);
        const Drop d = placeInRacePlan(t, p, c.to, shape(4));
        EXPECT_EQ(d.verdict, c.verdict) << c.what;
        EXPECT_EQ(d.released, c.released) << c.what;
        EXPECT_EQ(t.rowCount(), c.rowsAfter) << c.what;
        // A refused drop has no landing row to look at; the row count above already shows that
        // nothing was appended.
        if (c.row < 0) continue;
        EXPECT_EQ(d.currentRow, c.row) << c.what;
        EXPECT_EQ(t.text(c.row, mangas::race::Codi), "9") << c.what;
        EXPECT_EQ(t.text(c.row, mangas::race::Cognoms), "Paz") << c.what;
        EXPECT_EQ(t.text(c.row, mangas::race::Heat), c.heat) << c.what;
    }
    // The appended rows: a drop below the rows brings no lane; the extra row
    // after the last lane carries the last heat's number.
    Table2D t = plan(full);
    placeInRacePlan(t, p, 7, shape(4));
    // By its position row 8 would count as heat 3, but here it only extends heat 2.
    EXPECT_EQ(t.text(8, mangas::race::Heat), "2");
    EXPECT_TRUE(emptySeat(t, 8));
    Table2D below = plan(full);
    placeInRacePlan(below, p, -1, shape(4));
    EXPECT_TRUE(below.isEmptyCell(8, mangas::race::Lane));
    // In a table without rows the participant does get a lane, the first one.
    Table2D one;
    placeInRacePlan(one, p, -1, shape(4));
    EXPECT_EQ(one.text(0, mangas::race::Lane), "1");
    // No seats at all: no heat number can be computed, nothing changes.
    Table2D none = plan({"1||"});
    EXPECT_EQ(placeInRacePlan(none, p, 0, shape(0)).verdict, DropVerdict::Nothing);
    EXPECT_TRUE(emptySeat(none, 0));
}

TEST(HeatPlanDrop, ParticipantIntoTheTimedList)
{
    const Participant p{9, "Ivo", "Paz"};
    // The participant goes in front of the row dropped on, or to the end for -1, but never behind
    // the first done row: the smaller of the two positions wins. With 1, 2*, 3 a drop on row 2
    // lands at row 1, and with 1*, 2 a drop below the records lands at row 0.
    const struct {
        const char* what;
        QStringList codes;
        int to;
        DropVerdict verdict;
        QStringList after;
    } cases[] = {
        {"empty list", {}, -1, DropVerdict::Changed, {"9"}},
        {"on a record", {"1", "2", "3"}, 1, DropVerdict::Changed, {"1", "9", "2", "3"}},
        {"on the first record", {"1", "2"}, 0, DropVerdict::Changed, {"9", "1", "2"}},
        {"below the records", {"1", "2"}, -1, DropVerdict::Changed, {"1", "2", "9"}},
        {"before the first done row", {"1", "2", "3*", "4*"}, 1, DropVerdict::Changed, {"1", "9", "2", "3", "4"}},
        {"after the first done row", {"1", "2*", "3"}, 2, DropVerdict::Changed, {"1", "9", "2", "3"}},
        {"below, with done rows", {"1*", "2"}, -1, DropVerdict::Changed, {"9", "1", "2"}},
        {"already in the list", {"1", "9"}, 0, DropVerdict::AlreadyPlaced, {"1", "9"}},
    };
    for (const auto& c : cases) {
        Table2D t = timedList(c.codes);
        const Drop d = placeInTimedList(t, p, c.to, QStringLiteral("3"));
        EXPECT_EQ(d.verdict, c.verdict) << c.what;
        EXPECT_EQ(codesOf(t), c.after) << c.what;
        // An insert at row 0 has to hand the label over from the old first row to the newcomer.
        EXPECT_EQ(t.text(0, mangas::timed::TimedLane), "3") << c.what;  // the label stays on the first row only
        for (int r = 1; r < t.rowCount(); ++r) EXPECT_TRUE(t.text(r, mangas::timed::TimedLane).isEmpty()) << c.what << r;
        // Taken from the expected order. Code 9 is there in the refused case too, so the verdict
        // is tested before this row is used.
        const int at = int(c.after.indexOf("9"));
        if (c.verdict != DropVerdict::Changed) continue;
        EXPECT_EQ(d.currentRow, at) << c.what;
        // The new record starts without a done mark or laps, so it can still be dragged and
        // exchanged.
        EXPECT_EQ(t.text(at, mangas::timed::Done), "0") << c.what;
        EXPECT_EQ(t.value(at, mangas::timed::Laps), QVariant(0)) << c.what;
    }
}

TEST(HeatColoursRules, OneLightColourPerHeatAndWhiteForHeatsMetLate)
{
    // Each channel is 100 plus the whole part of 255 x the draw: 0.0 gives 100, 0.5 gives 227 and
    // 0.99 gives 352, which is cut to 255. The draws are used in the order red, green, blue.
    double draws[] = {0.0, 0.5, 0.99};
    int n = 0;
    // The counter wraps around, so the source can be asked for more than three draws in the later
    // steps.
    HeatColours colours([&] { return draws[n++ % 3]; });
    const uint32_t c = colours.newColour();
    EXPECT_EQ(rgbOf(c).red, 100);
    EXPECT_EQ(rgbOf(c).green, 227);
    EXPECT_EQ(rgbOf(c).blue, 255);  // 352 counts as 255

    // Painted from the top: one colour per heat, the heat cell alike.
    colours.reset();
    const QStringList rows = {"1", "1", "2", "2", "3"};
    std::vector<uint32_t> painted;
    for (const QString& h : rows) {
        painted.push_back(colours.rowColour(h).value());
        // Asked right after rowColour() has met the heat, so the cell must show the colour just
        // given to the row.
        EXPECT_EQ(colours.cellColour(h), painted.back());
    }
    EXPECT_EQ(painted[0], painted[1]);
    EXPECT_EQ(painted[2], painted[3]);
    // 100 is the base of each channel and 255 its ceiling, whatever is drawn.
    for (uint32_t p : painted) {
        const Rgb rgb = rgbOf(p);
        for (int v : {rgb.red, rgb.green, rgb.blue}) {
            EXPECT_GE(v, 100);
            EXPECT_LE(v, 255);
        }
    }
    // Repainting keeps them.
    EXPECT_EQ(colours.rowColour("1").value(), painted[0]);
    EXPECT_EQ(colours.rowColour("3").value(), painted[4]);

    // Heat 3 met first: heats 1 and 2 come out white.
    colours.reset();
    colours.UltimaMangaFila.clear();
    EXPECT_NE(colours.rowColour("3").value(), kWhite);
    // Heat 3 got a drawn colour, and the lower numbers it jumped over count as white when their
    // rows come later.
    EXPECT_EQ(colours.rowColour("1").value(), kWhite);
    EXPECT_EQ(colours.rowColour("2").value(), kWhite);
    EXPECT_EQ(colours.cellColour("2"), kWhite);
    // Same empty heat text as before: the row is left alone.
    HeatColours fresh([] { return 0.5; });
    EXPECT_FALSE(fresh.rowColour(QString()).has_value());
}

TEST(HeatPlanTimedList, DoneMarkFollowsTheLaps)
{
    Table2D t = timedList({"1", "2"});
    // Both rows have 0 laps, so nothing is marked; the result says whether the list has done rows.
    EXPECT_FALSE(markDoneRows(t));
    t.set(1, mangas::timed::Laps, QStringLiteral("3"));  // loaded lists hold the laps as text
    EXPECT_TRUE(markDoneRows(t));
    EXPECT_TRUE(isDone(t, 1));
    EXPECT_FALSE(isDone(t, 0));
    Table2D race = plan({"1|1|1"});
    EXPECT_FALSE(markDoneRows(race));  // a race plan has no laps column

    // A heat text of "0" shows the timed list whatever the other two values are here. With a blank
    // heat text it takes the flag and the state "Pendiente" together, and a race heat such as "2"
    // hides the list.
    EXPECT_TRUE(timedListShown("0", false, "NO"));
    EXPECT_TRUE(timedListShown("", true, "Pendiente"));
    EXPECT_FALSE(timedListShown("", true, "Terminada"));
    EXPECT_FALSE(timedListShown("2", false, "Pendiente"));
    // The state is not enough: without the flag no timed heat is pending.
    EXPECT_FALSE(pendingTimedHeat(false, "Pendiente"));
}

}  // namespace heat_plan_test
