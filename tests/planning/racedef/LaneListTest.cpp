// The lane-change list of a race: normalising, reading entries, the check
// against the lanes, the additional seats and the groupings.
#include "LaneList.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace lane_list_test {

using namespace vk;

TEST(LaneList, EntriesReadTheNumberTheyBeginWith)
{
    const struct {
        const char* entry;
        double value;
    } cases[] = {
        {"3", 3}, {" 3 ", 3}, {"1 2", 12}, {"\t4\n", 4}, {"x", 0}, {"  ", 0}, {"", 0},
        {"2.5", 2}, {"3.5", 4}, {"2.6", 3}, {"-1", -1}, {"+2", 2}, {"7a", 7}, {"1.2.3", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(laneEntryValue(QString::fromLatin1(c.entry)), c.value) << c.entry;
}

TEST(LaneList, RaceCheckOfTheWorkedExamples)
{
    using V = RaceLaneCheck::Verdict;
    const struct {
        const char* text;
        int lanes;
        V verdict;
        const char* normalised;
        // Counts the entries that read as 0, whether typed as 0, as a letter or as a blank between
        // commas.
        int additional;
        // Places of the additional seats among the entries, counted from 1 and with the zeros
        // included: "0,1,2,0,3,4," gives 1 and 4.
        std::vector<int> positions;
        // A double, since an entry such as 99999999999 does not fit an int and must still be
        // reported as typed.
        double badValue;
        // Character offset from 0, unlike the positions: in "1,2,5,3," the 5 starts at 4.
        int badStart;
    } cases[] = {
        {"1,2,0,3,4", 4, V::Ok, "1,2,0,3,4,", 1, {3}, 0, 0},
        {"0,1,2,0,3,4,", 4, V::Ok, "0,1,2,0,3,4,", 2, {1, 4}, 0, 0},
        {"1,2,5,3", 4, V::BadLane, "1,2,5,3,", 0, {}, 5, 4},
        {"1,2,3", 4, V::FewerLanes, "1,2,3,", 0, {}, 0, 0},
        {"1,2,3,4,1", 4, V::MoreLanes, "1,2,3,4,1,", 0, {}, 0, 0},
        {",1,,3,2,4", 4, V::Ok, "1,3,2,4,", 0, {}, 0, 0},
        {"3, 1 ,2", 3, V::Ok, "3, 1 ,2,", 0, {}, 0, 0},
        {"1,x,2,3", 3, V::Ok, "1,x,2,3,", 1, {2}, 0, 0},
        {"1, ,2,3", 3, V::Ok, "1, ,2,3,", 1, {2}, 0, 0},
        {"2.5,1,4.5,3", 4, V::Ok, "2.5,1,4.5,3,", 0, {}, 0, 0},  // 2.5 reads 2, 4.5 reads 4
        {"5,,,1", 4, V::BadLane, "5,1,", 0, {}, 5, 0},
        {"0,1,9,0", 4, V::BadLane, "0,1,9,0,", 1, {1}, 9, 4},  // stops at 9: one seat counted
        {"3.5,1,2", 3, V::BadLane, "3.5,1,2,", 0, {}, 4, 0},
        // Mended: a lane named twice (so another is missing), and negatives.
        {"1,1,2,3", 4, V::RepeatedLane, "1,1,2,3,", 0, {}, 1, 2},
        {"1,2,2,0,4", 4, V::RepeatedLane, "1,2,2,0,4,", 1, {4}, 2, 4},
        {"4,3,2,1,4,", 4, V::MoreLanes, "4,3,2,1,4,", 0, {}, 0, 0},
        {"1,-2,3", 3, V::BadLane, "1,-2,3,", 0, {}, -2, 2},
        {"1,99999999999,2", 2, V::BadLane, "1,99999999999,2,", 0, {}, 99999999999.0, 2},
        // Commas only and blanks: nothing entered.
        {"", 4, V::Empty, "", 0, {}, 0, 0},
        {",,,", 4, V::Empty, "", 0, {}, 0, 0},
        {"  ", 4, V::Empty, "  ", 0, {}, 0, 0},
        // No lane count.
        {"1,2", 0, V::NoLanes, "1,2,", 0, {}, 0, 0},
    };
    for (const auto& c : cases) {
        const RaceLaneCheck r = checkRaceLaneList(QString::fromLatin1(c.text), c.lanes);
        EXPECT_EQ(r.verdict, c.verdict) << c.text;
        EXPECT_EQ(r.normalised, QString::fromLatin1(c.normalised)) << c.text;
        EXPECT_EQ(r.additionalSeats, c.additional) << c.text;
        EXPECT_EQ(r.additionalPositions, c.positions) << c.text;
        // These two verdicts point at one entry; the others concern the list as a whole, so value
        // and offset are not compared. A wrong lane outranks the count, as "5,,,1" shows, and the
        // count outranks a repetition: "1,2,3,4,1" is too long before it is a repeated 1.
        if (c.verdict == V::BadLane || c.verdict == V::RepeatedLane) {
            EXPECT_EQ(r.badValue, c.badValue) << c.text;
            EXPECT_EQ(r.badStart, c.badStart) << c.text;
        }
    }
}

TEST(LaneList, GroupingsOfTheWorkedExamples)
{
    using V = Groupings::Verdict;
    const struct {
        const char* list;
        int lanes;
        int groups;
        V verdict;
        // Seats per grouping, that is lanes plus additional seats divided by the groupings: (6 +
        // 2) / 2 = 4 in the second case. It is 0 when the division is refused.
        int positions;
        QStringList items;
    } cases[] = {
        {"1,4,2,5,3,6,", 6, 2, V::Ok, 3, {"1,4,2,", "5,3,6,"}},
        {"1,0,2,3,0,4,5,6,", 6, 2, V::Ok, 4, {"1,0,2,3,", "0,4,5,6,"}},
        {"1,4,2,5,3,6,", 6, 4, V::LanesNotMultiple, 0, {}},
        {"1,2,0,3,4,", 4, 2, V::SeatsNotMultiple, 0, {}},
        {"1,2,3,4,", 4, 0, V::Ok, 2, {"1,2,", "3,4,"}},     // 0 groupings read as 2
        {"1,2,3,", 4, 2, V::Ok, 2, {"1,2,"}},               // an incomplete last grouping is not listed
        {"x,2.5,3,4,", 3, 1, V::Ok, 4, {"0,2,3,4,"}},       // entries shown by their value
    };
    // The additional seats come from the race check even where that check refuses the list.
    // "x,2.5,3,4," stops at lane 4 of 3, but x has been counted by then, so one grouping has 3 + 1
    // = 4 seats.
    for (const auto& c : cases) {
        const Groupings g = makeGroupings(QString::fromLatin1(c.list), c.lanes, checkRaceLaneList(c.list, c.lanes).additionalSeats,
                                          c.groups);
        EXPECT_EQ(g.verdict, c.verdict) << c.list;
        EXPECT_EQ(g.positionsPerGroup, c.positions) << c.list;
        EXPECT_EQ(g.items, c.items) << c.list;
    }
}

TEST(LaneList, QuickRaceCheckCountsEveryEntry)
{
    using V = LaneChangeCheck::Verdict;
    // A quick race has no additional seats: 0 and a repeated lane are wrong lanes.
    EXPECT_EQ(checkLaneChangeList("1,0,2", 3).verdict, V::BadLane);
    EXPECT_EQ(checkLaneChangeList("1,0,2", 3).badEntry, QStringLiteral("0"));
    // The second 2 is the wrong one, at offset 4, not the first. The race check would give
    // RepeatedLane here; the quick check has the one verdict for both mistakes.
    const LaneChangeCheck twice = checkLaneChangeList("2,1,2", 3);
    EXPECT_EQ(twice.verdict, V::BadLane);
    EXPECT_EQ(twice.badEntry, QStringLiteral("2"));
    EXPECT_EQ(twice.badStart, 4);
    EXPECT_EQ(checkLaneChangeList("3,1,2", 3).verdict, V::Ok);
    // Empty entries disappear and the list ends in a comma, the same normal form as in the race
    // check.
    EXPECT_EQ(checkLaneChangeList(",1,,2,3", 3).normalised, QStringLiteral("1,2,3,"));
    EXPECT_EQ(checkLaneChangeList("1,2,4", 3).verdict, V::BadLane);
    EXPECT_EQ(checkLaneChangeList(",,", 3).verdict, V::Empty);
}

}  // namespace lane_list_test
