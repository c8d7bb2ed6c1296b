// Lap-time digits and their display masks.
#include "LapTime.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace lap_time_test {

using namespace vk;

// The digits are split from the right: the last three form one group, those before them go in
// twos, and the leading group may be left with a single digit. So 123456 splits into 1, 23 and 456
// and shows as 1.23.456. Three to nine digits have a text; shorter, longer and empty input has
// none.
TEST(LapTime, FormatsStoredDigitsByTheirCount)
{
    const struct {
        const char* digits;
        const char* shown;  // nullptr: no text
    } cases[] = {
        {"123", "123"},           {"9876", "9.876"},           {"83456", "83.456"},
        {"123456", "1.23.456"},   {"1234567", "12.34.567"},    {"9999999", "99.99.999"},
        {"12345678", "1.23.45.678"}, {"123456789", "12.34.56.789"}, {"12", nullptr},
        {"1", nullptr},           {"", nullptr},               {"1234567890", nullptr},
    };
    for (const auto& c : cases) {
        const auto shown = laptime::format(QString::fromLatin1(c.digits));
        if (c.shown) {
            // An ASSERT, since the next lines dereference shown; a missing text ends the test here
            // instead of reading an empty optional.
            ASSERT_TRUE(shown.has_value()) << c.digits;
            EXPECT_EQ(shown->toStdString(), c.shown) << c.digits;
            // And back: the text's value is the stored number.
            EXPECT_EQ(laptime::value(*shown), QString::fromLatin1(c.digits).toLongLong()) << c.digits;
        } else {
            EXPECT_FALSE(shown.has_value()) << c.digits;
        }
    }
    // NoTime goes through the same grouping as a real time. value_or turns a missing text into an
    // empty string, so that a failure shows as a mismatch.
    EXPECT_EQ(laptime::format(QVariant(qlonglong(laptime::NoTime))).value_or(QString()), QStringLiteral("99.99.999"));
    EXPECT_EQ(laptime::format(QVariant(123456.0)).value_or(QString()), QStringLiteral("1.23.456"));
    EXPECT_EQ(laptime::format(QVariant(qlonglong(laptime::NoTimeCrono))).value_or(QString()), QStringLiteral("9.99.999"));
    EXPECT_FALSE(laptime::format(QVariant()).has_value());
    EXPECT_EQ(laptime::formatOrEmpty(QVariant()), QString());
}

// A stored time as the lap counter's frames write it: every field from the
// seconds up of two digits.
TEST(LapTime, FormatsAsTheLapCounterWritesItsFields)
{
    // Here the leading group is padded to two digits where format leaves one: 103022 gives
    // 01.03.022 and 3022 gives 03.022. Three digits have no such group to pad, and the limits of
    // three and nine digits stay.
    const struct {
        qlonglong stored;
        const char* shown;  // nullptr: no text
    } cases[] = {
        {850, "850"},          {3022, "03.022"},           {83456, "83.456"},       {103022, "01.03.022"},
        {1234567, "12.34.567"}, {12345678, "01.23.45.678"}, {123456789, "12.34.56.789"}, {12, nullptr},
        {1234567890, nullptr},
    };
    for (const auto& c : cases) {
        const auto shown = laptime::formatAsCounted(QVariant(c.stored));
        if (c.shown) {
            ASSERT_TRUE(shown.has_value()) << c.stored;
            EXPECT_EQ(shown->toStdString(), c.shown) << c.stored;
            EXPECT_EQ(laptime::value(*shown), c.stored);
        } else {
            EXPECT_FALSE(shown.has_value()) << c.stored;
        }
    }
    EXPECT_EQ(laptime::formatAsCounted(QVariant(QStringLiteral("3022"))).value_or(QString()), QStringLiteral("03.022"));
    EXPECT_FALSE(laptime::formatAsCounted(QVariant()).has_value());
}

TEST(LapTime, MasksFillFromTheRight)
{
    EXPECT_EQ(laptime::applyMask(QStringLiteral("9876"), laptime::kMask5), QStringLiteral("9.876"));
    EXPECT_EQ(laptime::applyMask(QStringLiteral("876"), laptime::kMask5), QStringLiteral("876"));
    EXPECT_EQ(laptime::applyMask(QStringLiteral("12"), QStringLiteral("&&&")), QStringLiteral("12"));
    // Ten digits on a mask with seven places: the three leftmost, 123, are dropped.
    EXPECT_EQ(laptime::applyMask(QStringLiteral("1234567890"), laptime::kMask7), QStringLiteral("45.67.890"));
    EXPECT_EQ(laptime::maskForDigits(3), QString());
    // Eight digits share the mask of nine; filling from the right just leaves its first place
    // empty.
    EXPECT_EQ(laptime::maskForDigits(8), laptime::kMask9);
}

TEST(LapTime, TextsPartsAndMilliseconds)
{
    EXPECT_EQ(laptime::value(QStringLiteral("01.23.456")), 123456);
    EXPECT_EQ(laptime::value(QStringLiteral("05.123")), 5123);
    EXPECT_EQ(laptime::value(QStringLiteral("456")), 456);
    EXPECT_FALSE(laptime::value(QStringLiteral("")).has_value());
    EXPECT_FALSE(laptime::value(QStringLiteral("1:23.456")).has_value());
    EXPECT_FALSE(laptime::value(QStringLiteral("99.9a")).has_value());

    // The parts weigh 10000000, 100000, 1000 and 1: 1 minute 23.456 gives 100000 + 23000 + 456 =
    // 123456. A part past its field is refused, not carried over: 60 minutes do not become an
    // hour.
    EXPECT_EQ(laptime::fromParts(0, 1, 23, 456), 123456);
    EXPECT_EQ(laptime::fromParts(2, 0, 0, 1), 20000001);
    EXPECT_FALSE(laptime::fromParts(0, 60, 0, 0).has_value());
    EXPECT_FALSE(laptime::fromParts(0, 0, 0, 1000).has_value());

    // The stored number only looks like milliseconds: 123456 is 1 minute and 23456 ms, so 60000 +
    // 23456 = 83456.
    EXPECT_EQ(laptime::toMilliseconds(123456), 83456);
    EXPECT_EQ(laptime::fromMilliseconds(83456), 123456);
    EXPECT_EQ(laptime::toMilliseconds(20000001), 7200001);
    EXPECT_FALSE(laptime::toMilliseconds(99999).has_value());  // 99 seconds
    EXPECT_FALSE(laptime::toMilliseconds(-1).has_value());
    for (int64_t ms : {0LL, 999LL, 59999LL, 60000LL, 3599999LL, 3600000LL, 86399999LL})
        EXPECT_EQ(laptime::toMilliseconds(laptime::fromMilliseconds(ms)), ms) << ms;
}

// What a race table's time cell reads as: the lap road compares, stores and
// shows these, whether the cell holds the text the screen shows or a number.
TEST(LapTime, TableCellsReadAsDigitsAndNumbers)
{
    // digits keeps leading zeros and letters and takes out the dots and outer blanks: 5.1x gives
    // 51x. cellValue reads the cell whole or not at all and gives 0 when it cannot, so a 0 does
    // not tell an empty cell from an unreadable one.
    const struct {
        QVariant cell;
        const char* digits;
        int64_t value;
    } cases[] = {
        {QVariant(QStringLiteral("05.183")), "05183", 5183},
        {QVariant(QStringLiteral("01.03.022")), "0103022", 103022},
        {QVariant(QStringLiteral(" 4.512 ")), "4512", 4512},
        {QVariant(QStringLiteral("022")), "022", 22},
        {QVariant(QStringLiteral("99.99.999")), "9999999", laptime::NoTime},
        {QVariant(QStringLiteral("")), "", 0},
        {QVariant(QStringLiteral("Total 5")), "Total 5", 0},
        {QVariant(QStringLiteral("5.1x")), "51x", 0},
        {QVariant(qlonglong(5183)), "5183", 5183},
        {QVariant(7042), "7042", 7042},
        {QVariant(2000.0), "2000", 2000},
        {QVariant(), "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(laptime::digits(c.cell), QString::fromLatin1(c.digits)) << c.cell.toString().toStdString();
        EXPECT_EQ(laptime::cellValue(c.cell), c.value) << c.cell.toString().toStdString();
    }
}

}  // namespace lap_time_test
