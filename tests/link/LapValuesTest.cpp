// Lane encodings, lap numbers and lap times of a frame.
#include "LapValues.h"
#include "LinkTestKit.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace lap_values_test {

using namespace vk;
using namespace vk::link;

// Model 2 sends the lane as a plain number, while models such as 3, 4, 5, 8 and 64 set one bit of
// the lane byte and pick a port with canal. The table pins both readings and the inputs that must
// be refused.
TEST(LaneDecoding, EncodingsByModel)
{
    struct Row {
        uint8_t model, canal, carril;
        bool ok;
        int lane;  // 1-based when ok
        int port;
    };
    // In the bit form 0x80 is the first lane of a port and 0x01 the eighth. Canal 0 and 1 both
    // mean port 0, then 2, 3 and 4 mean ports 1, 2 and 3. So canal 3 with 0x40 is port 2, second
    // bit: 2 * 8 + 2 = lane 18. No bit, two bits or a canal above 4 is refused.
    const Row rows[] = {
        {2, 0, 3, true, 3, 0},       {2, 0, 1, true, 1, 0},       {2, 4, 12, true, 12, 0},
        {2, 0, 0, false, 0, 0},
        {3, 0, 0x80, true, 1, 0},    {3, 1, 0x80, true, 1, 0},    {3, 0, 0x01, true, 8, 0},
        {3, 0, 0x10, true, 4, 0},    {3, 2, 0x80, true, 9, 1},    {3, 3, 0x40, true, 18, 2},
        {3, 4, 0x01, true, 32, 3},   {4, 2, 0x20, true, 11, 1},   {64, 1, 0x04, true, 6, 0},
        {3, 0, 0x81, false, 0, 0},   {3, 0, 0x00, false, 0, 0},   {3, 0, 0xA0, false, 0, 0},
        {3, 5, 0x80, false, 0, 0},   {3, 0x0A, 0x80, false, 0, 0}, {3, 0x10, 0x80, false, 0, 0},
        {5, 0, 0x80, true, 1, 0},    {8, 0, 1, true, 8, 0},       {8, 2, 0x40, true, 10, 1},      {0, 0, 0x80, false, 0, 0},
    };
    for (const Row& r : rows) {
        // 77 lies outside the lanes of the table, so a refused byte that still wrote to L would
        // show.
        uint8_t L = 77, P = 0;
        const bool ok = decodeLane(r.model, r.canal, r.carril, L, P);
        EXPECT_EQ(ok, r.ok) << int(r.model) << "/" << int(r.canal) << "/" << int(r.carril);
        if (ok) {
            EXPECT_EQ(L + 1, r.lane) << int(r.model) << "/" << int(r.canal) << "/" << int(r.carril);
            EXPECT_EQ(P, r.port);
        } else {
            EXPECT_EQ(L, 77) << "an unknown lane byte leaves L";
        }
    }
    // A valid port with a bad lane byte still selects the port.
    uint8_t L = 0, P = 0;
    // The port is set before the lane byte is judged, so callers can find P changed although the
    // call returned false.
    EXPECT_FALSE(decodeLane(3, 2, 0x81, L, P));
    EXPECT_EQ(P, 1);
}

TEST(LapNumber, BcdDigitsAndText)
{
    struct Row {
        uint8_t hi, lo;
        int number;
        const char* text;
    };
    // Each byte holds two decimal digits, so 0x01 and 0x05 read as 105. The text drops a high byte
    // of zero but otherwise keeps all four digits. A nibble above 9 makes the number -1, while the
    // text still shows it, as in "0A".
    const Row rows[] = {
        {0x01, 0x05, 105, "0105"}, {0x00, 0x02, 2, "02"}, {0x00, 0x00, 0, "00"},
        {0x99, 0x99, 9999, "9999"}, {0x12, 0x30, 1230, "1230"}, {0x00, 0x0A, -1, "0A"}, {0xA0, 0x01, -1, "A001"},
    };
    for (const Row& r : rows) {
        FrameBytes f{};
        f[VueltasAlta] = r.hi;
        f[VueltasBaja] = r.lo;
        EXPECT_EQ(lapNumber(f), r.number) << r.text;
        EXPECT_EQ(lapNumberText(f), QString::fromLatin1(r.text));
    }
    // Unlike the lap number text, which pads 2 to "02", this form has no leading zero.
    EXPECT_EQ(hexText(0x05), QStringLiteral("5"));
    EXPECT_EQ(hexText(0), QStringLiteral("0"));
    EXPECT_EQ(hexText(0xAB), QStringLiteral("AB"));
}

TEST(LapTimeText, EveryCase)
{
    struct Row {
        uint8_t h, m, s, c, ms;
        const char* text;  // empty: no time text
        LapTime::Kind kind;
        int32_t value;
        const char* digits;
        int32_t stored;  // the digits' number, blank fields as zeros
    };
    // The value is the digits HHMMSSmmm read as one number, not a count of milliseconds: 1 minute
    // 2.034 seconds is 102034. The last digit is the high nibble of the fifth byte. 0xAA and 0xAB
    // mark blank fields; leading ones are skipped, but one between used fields makes the time
    // unreadable.
    const Row rows[] = {
        {0x00, 0x00, 0x05, 0x12, 0x30, "05.123", LapTime::Valid, 5123, "000005123", 5123},
        {0x00, 0x01, 0x02, 0x03, 0x40, "01.02.034", LapTime::Valid, 102034, "000102034", 102034},
        {0x00, 0xAA, 0xAB, 0x45, 0x60, "456", LapTime::Valid, 456, "00AAAB456", 456},
        {0x00, 0x00, 0x00, 0x00, 0x70, "", LapTime::None, laptime::NoTime, "000000007", 7},
        {0x00, 0xAA, 0xAB, 0xAA, 0x00, "", LapTime::None, laptime::NoTime, "00AAABAA0", 0},
        {0x01, 0x02, 0x03, 0x45, 0x60, "01.02.03.456", LapTime::Valid, 10203456, "010203456", 10203456},
        {0x00, 0x00, 0x00, 0x05, 0x10, "051", LapTime::Valid, 51, "000000051", 51},
        {0x00, 0x00, 0x00, 0x00, 0x00, "", LapTime::None, laptime::NoTime, "000000000", 0},
        {0x00, 0x00, 0x05, 0x12, 0x3F, "05.123", LapTime::Valid, 5123, "000005123", 5123},  // low nibble ignored
        // Fields in use that do not read as numbers: no time, never a zero.
        {0x01, 0xAA, 0x03, 0x45, 0x60, "01.AA.03.456", LapTime::Unreadable, laptime::NoTime, "01AA03456", 10003456},
        {0x00, 0x00, 0x5A, 0x12, 0x30, "5A.123", LapTime::Unreadable, laptime::NoTime, "00005A123", laptime::NoTime},
        {0x00, 0x00, 0x05, 0x12, 0xA0, "05.12A", LapTime::Unreadable, laptime::NoTime, "00000512A", laptime::NoTime},
        {0x00, 0x00, 0xAB, 0x1F, 0x30, "1F3", LapTime::Unreadable, laptime::NoTime, "0000AB1F3", laptime::NoTime},
    };
    for (const Row& r : rows) {
        FrameBytes f{};
        f[Horas] = r.h;
        f[Minutos] = r.m;
        f[Segundos] = r.s;
        f[Centesimas] = r.c;
        f[Milesimas] = r.ms;
        const LapTime t = lapTime(f);
        EXPECT_EQ(lapTimeText(f), QString::fromLatin1(r.text)) << r.text;
        EXPECT_EQ(t.kind, r.kind) << r.text;
        EXPECT_EQ(t.value, r.value) << r.text;
        EXPECT_EQ(lapTimeDigits(f), QString::fromLatin1(r.digits)) << r.text;
        EXPECT_EQ(lapTimeDigitsValue(f), r.stored) << r.digits;
        // This runs for the rows without a time too, so NoTime itself has to be positive.
        EXPECT_GT(t.value, 0) << "no lap time is ever zero or negative";
        // A valid time's value is its text without the points.
        if (t.valid()) {
            EXPECT_EQ(QString(lapTimeText(f)).remove(QLatin1Char('.')).toInt(), t.value);
        }
    }
}

// The frame function still gives raw text for seconds of 0x5A, but the event hides it, so a screen
// cannot show a time that has no value. With 0x05 the untouched fifth byte supplies the final 0 of
// "05.120".
TEST(LapTimeText, LapEventGivesTextOnlyForReadableTimes)
{
    LapEvent e;
    e.frame[Segundos] = 0x5A;
    e.frame[Centesimas] = 0x12;
    EXPECT_FALSE(e.hasTime());
    EXPECT_TRUE(e.timeText().isEmpty());
    EXPECT_EQ(e.timeValue(), laptime::NoTime);
    e.frame[Segundos] = 0x05;
    EXPECT_EQ(e.timeText(), QStringLiteral("05.120"));
    EXPECT_EQ(e.timeValue(), 5120);
}

TEST(FrameBuilderTest, TimeAndLaneFieldsRoundTrip)
{
    // The list starts at 10 because a time with only its last digit set counts as no time. The
    // others sit on both sides of the minute and hour carries: 3599999 must give 5959999, and
    // 3600000 must give 10000000.
    for (int32_t ms : {10, 456, 5123, 59999, 60000, 102034, 3599999, 3600000, 35999999}) {
        sim::FrameFields f;
        sim::setLapTime(f, ms);
        const FrameBytes b = sim::rawFrame(f);
        const LapTime t = lapTime(b);
        ASSERT_TRUE(t.valid()) << ms;
        const int h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, rest = ms % 1000;
        EXPECT_EQ(t.value, h * 10000000 + m * 100000 + s * 1000 + rest) << ms;
    }
    for (uint8_t model : {uint8_t(2), uint8_t(3), uint8_t(4), uint8_t(64)}) {
        // The bit form ends at 4 ports of 8 lanes, which is 32; the plain number of model 2 is
        // tried up to 40.
        for (int lane = 1; lane <= (model == 2 ? 40 : 32); ++lane) {
            sim::FrameFields f;
            sim::setLane(f, model, lane);
            uint8_t L = 0, P = 0;
            ASSERT_TRUE(decodeLane(model, f.canal, f.numCarril, L, P));
            EXPECT_EQ(L + 1, lane);
        }
    }
}

}  // namespace lap_values_test
