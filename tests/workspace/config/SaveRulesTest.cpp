// The rules of the saves, without a window: numbers as typed, track
// defaults, lane-change time, serial settings, next code, championship slots.
#include "SaveRules.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace save_rules_test {

using namespace vk::saverules;

TEST(SaveRules, WholeAndDecimalNumbersAreReadByTheirDigits)
{
    struct Case {
        const char* text;
        std::optional<int32_t> whole;
        std::optional<double> decimal;
    };
    const Case cases[] = {
        {"12", 12, 12.0},          {" 7 ", 7, 7.0},        {"007", 7, 7.0},
        {"12,5", {}, 12.5},        {"12.5", {}, 12.5},     {",5", {}, 0.5},
        {"5,", {}, 5.0},           {"1.234,5", {}, {}},    {"1,2,3", {}, {}},
        {"", {}, {}},              {",", {}, {}},          {"-3", {}, {}},
        {"1e3", {}, {}},           {"abc", {}, {}},        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", {}, 2147483648.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseWhole(QString::fromLatin1(c.text)), c.whole) << c.text;
        EXPECT_EQ(parseDecimal(QString::fromLatin1(c.text)), c.decimal) << c.text;
    }
}

TEST(SaveRules, DecimalNumbersAreShownAsTheBoxesTakeThemAndReadBack)
{
    const struct {
        double value;
        const char* shown;
    } cases[] = {{12.5, "12,5"}, {12.0, "12"}, {0.25, "0,25"}, {0.0, "0"},         {1234567.5, "1234567,5"},
                 {0.1 + 0.2, "0,3"}, {-0.0, "0"},     {42.125, "42,125"}, {1e-9, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(decimalText(c.value), QString::fromLatin1(c.shown)) << c.value;
        EXPECT_TRUE(parseDecimal(decimalText(c.value)).has_value()) << c.shown;
    }
}

TEST(SaveRules, TrackDefaultsFillEmptyNumbersAndTwoLanes)
{
    auto n = trackDefaults("", "", "", "0");
    EXPECT_EQ(n.recorregut, "0");
    EXPECT_EQ(n.amplada, "0");
    EXPECT_EQ(n.llargada, "0");
    EXPECT_EQ(n.numCarrils, "2");
    EXPECT_TRUE(n.lanesWasNumber);
    EXPECT_EQ(trackDefaults("", "", "", "00").numCarrils, "2");
    n = trackDefaults("38,5", "240", "610", "06");
    EXPECT_EQ(n.recorregut, "38,5");
    EXPECT_EQ(n.amplada, "240");
    EXPECT_EQ(n.numCarrils, "06");
    n = trackDefaults("1", "1", "1", "x");
    EXPECT_EQ(n.numCarrils, "2");
    EXPECT_FALSE(n.lanesWasNumber);
}

TEST(SaveRules, LaneChangeTimeAtMostSixtySeconds)
{
    EXPECT_EQ(laneChangeSeconds("75"), 60);
    EXPECT_EQ(laneChangeSeconds("60"), 60);
    EXPECT_EQ(laneChangeSeconds("6"), 6);
    EXPECT_EQ(laneChangeSeconds("0"), 0);
    EXPECT_EQ(laneChangeSeconds(""), std::nullopt);
    EXPECT_EQ(laneChangeSeconds("1,5"), std::nullopt);
    EXPECT_EQ(laneChangeSeconds("a"), std::nullopt);
}

TEST(SaveRules, SettingsTextAndNextCode)
{
    EXPECT_EQ(serialSettings("56000"), "56000,N,8,1");
    EXPECT_EQ(serialSettings("4800"), "4800,N,8,1");
    EXPECT_EQ(nextCode(0), 1);
    EXPECT_EQ(nextCode(41), 42);
    EXPECT_EQ(nextCode(2147483646), 2147483647);
    EXPECT_EQ(nextCode(2147483647), std::nullopt);
    EXPECT_EQ(nextCode(5000000000LL), std::nullopt);
}

TEST(SaveRules, ProposedCodeFitsTheBoxAndSkipsCodesInUse)
{
    struct Case {
        int64_t last;
        std::vector<int64_t> inUse;
        int64_t maxCode;
        std::optional<int32_t> proposed;
    };
    const Case cases[] = {
        {0, {}, kMaxCode, 1},
        {2, {1, 2}, kMaxCode, 3},
        // Codes another table names are passed over, in any order, repeated.
        {2, {4, 1, 3, 2, 3}, kMaxCode, 5},
        // The last code was deleted: its code is free again.
        {3, {1, 2}, kMaxCode, 4},
        // No code of seven digits is left above: the lowest free one.
        {9999999, {1, 2, 9999999}, kMaxCode, 3},
        {9999998, {9999999, 1}, kMaxCode, 2},
        {9999999, {9999999}, kMaxCode, 1},
        // A code above the box (an older file) leads to the lowest free one too.
        {12345678, {12345678}, kMaxCode, 1},
        // Every code is taken or named: nothing to offer.
        {3, {1, 2, 3}, 3, std::nullopt},
        {0, {3, 2, 1}, 3, std::nullopt},
        {1, {1, 3}, 3, 2},
        {-5, {}, kMaxCode, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(proposedCode(c.last, c.inUse, c.maxCode), c.proposed);
    }
    EXPECT_EQ(kMaxCode, 9999999);
}

TEST(SaveRules, FirstRepeatedSlotNamesTheEarlierSlot)
{
    const auto none = firstRepeatedSlot({"A", "", "B", "", "C"});
    EXPECT_FALSE(none.found());
    // Slots 2 and 5 hold the same race: the check stops at 5 naming 2.
    auto r = firstRepeatedSlot({"A", "B", "C", "D", "B", "A"});
    EXPECT_EQ(r.slot, 5);
    EXPECT_EQ(r.earlier, 2);
    // The first earlier slot is named, and case does not make another race.
    r = firstRepeatedSlot({"", "gp", "x", "GP", "", "", "", "", "", "Gp"});
    EXPECT_EQ(r.slot, 4);
    EXPECT_EQ(r.earlier, 2);
    EXPECT_FALSE(firstRepeatedSlot({"", "", "", "", "", "", "", "", "", ""}).found());
}

TEST(SaveRules, RaceMarksReleaseOnlyRacesThatLeave)
{
    // Slot 3 from A to B: A released, B (and the others) marked.
    auto m = raceMarks({"X", "", "A"}, {"X", "", "B"});
    EXPECT_EQ(m.release, QStringList{"A"});
    EXPECT_EQ(m.mark, (QStringList{"X", "B"}));
    // A race moved to an earlier slot stays marked and is not released.
    m = raceMarks({"", "R2", "R3"}, {"R2", "", "R3"});
    EXPECT_TRUE(m.release.isEmpty());
    EXPECT_EQ(m.mark, (QStringList{"R2", "R3"}));
    // A new championship releases nothing; emptied slots release their races.
    m = raceMarks({}, {"A", ""});
    EXPECT_TRUE(m.release.isEmpty());
    m = raceMarks({"A", "B"}, {"", ""});
    EXPECT_EQ(m.release, (QStringList{"A", "B"}));
    EXPECT_TRUE(m.mark.isEmpty());
}

TEST(SaveRules, PointsAreWholeNumbersAndEmptyIsZero)
{
    EXPECT_EQ(parsePoints(""), 0);
    EXPECT_EQ(parsePoints("25"), 25);
    EXPECT_EQ(parsePoints("2,5"), std::nullopt);
    EXPECT_EQ(parsePoints("x"), std::nullopt);
}

}  // namespace save_rules_test
