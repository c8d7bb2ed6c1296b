// Frame assembly, the check, resynchronisation and the duplicate filter.
#include "FrameAssembler.h"
#include "LinkTestKit.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace frame_assembler_test {

using namespace vk::link;
using vk::link::test::frame;
using vk::link::test::lapFields;

namespace {

// A decoder fed piece by piece, as ticks would feed it.
struct Feed {
    FrameAssembler a;
    std::vector<uint8_t> buf;
    int64_t read = 0;

    std::vector<FrameBytes> push(const QByteArray& bytes)
    {
        buf.insert(buf.end(), bytes.begin(), bytes.end());
        std::vector<FrameBytes> got;
        a.run(buf.data(), read, static_cast<int64_t>(buf.size()) - 1, [&](const FrameBytes& f) {
            got.push_back(f);
            return true;
        });
        return got;
    }
};

QByteArray bytesOf(const FrameBytes& f) { return sim::toBytes(f); }

// A raw frame (markers in place) whose offsets 1 to 17 add up to `sum`,
// with the given check and adjustment bytes.
FrameBytes frameWithSum(int32_t sum, uint8_t counter, uint8_t check, uint8_t adjust)
{
    sim::FrameFields f;
    f.counter = counter;
    f.length = 0;
    f.model = 0;
    FrameBytes b = sim::rawFrame(f);
    int32_t rest = sum - counter;
    for (int k = Longitud; k <= Milesimas && rest > 0; ++k) {
        const int v = std::min(rest, 0xD0);
        b[static_cast<size_t>(k)] = static_cast<uint8_t>(v);
        rest -= v;
    }
    EXPECT_EQ(rest, 0) << "sum out of reach";
    b[CheckSum] = check;
    b[SumaBytes] = adjust;
    return b;
}

struct CheckCase {
    int32_t sum;
    uint8_t check;
    uint8_t adjust;
    bool valid;
    const char* what;
};

const CheckCase kCheckCases[] = {
    {0x1A5, 0xA5, 0, true, "low byte of the sum"},
    {0x1A5, 0xA6, 0, false, "wrong check byte"},
    {0x1A5, 0x05, 0, true, "check below 0x10: only the last digit counts"},
    {0x3F5, 0x05, 0, true, "check below 0x10: the digit before does not count"},
    {0x1A6, 0x05, 0, false, "check below 0x10: last digit differs"},
    {0x10E, 0x0E, 0, true, "check below 0x10 with a letter digit"},
    {0x2EB, 0xEE, 3, true, "sum ending in EB: the adjustment byte is added"},
    {0x2EB, 0xEB, 3, false, "sum ending in EB without the adjustment"},
    {0x1E0, 0xE5, 5, true, "sum ending in E0: the adjustment byte is added"},
    {0x2EB, 0xEC, 1, true, "sum ending in EB with adjustment 1 adds 1, not 2"},
    {0x2EB, 0xED, 1, false, "sum ending in EB with adjustment 1 never adds 2"},
    {0x1EB, 0x0B, 7, true, "check below 0x10: EB is not seen, the adjustment is not added"},
    {0x123, 0x25, 1, true, "adjustment 1 adds 2"},
    {0x123, 0x23, 1, false, "adjustment 1: the bare sum fails"},
    {0x123, 0x05, 1, true, "adjustment 1 with a check below 0x10"},
    {0x123, 0x25, 2, false, "other adjustments are not added"},
    {0x005, 0x15, 0, false, "a one-digit sum never matches a two-digit check"},
    {0x005, 0x05, 0, true, "one-digit sum and check"},
    {0x000, 0x00, 0, true, "zero sum and zero check"},
};

}  // namespace

TEST(FrameCheck, TableOfCases)
{
    for (const auto& c : kCheckCases)
        EXPECT_EQ(checkFrame(c.sum, c.check, c.adjust).valid, c.valid) << c.what;
}

TEST(FrameCheck, AssembledFramesFollowTheCheck)
{
    uint8_t counter = 1;
    for (const auto& c : kCheckCases) {
        if (c.check == 0 || isMarker(c.check) || c.sum < 0x10) continue;  // resync and marker cases below
        Feed feed;
        const auto got = feed.push(bytesOf(frameWithSum(c.sum, counter++, c.check, c.adjust)));
        EXPECT_EQ(got.size(), c.valid ? 1u : 0u) << c.what;
        EXPECT_EQ(feed.a.SumaTrama, 0) << c.what;  // cleared whatever the outcome
    }
}

TEST(FrameAssembly, CleanFrameOnceThenDuplicateDropped)
{
    Feed feed;
    const QByteArray f = frame(lapFields(2, 7, 5123, 0x31));
    ASSERT_EQ(feed.push(f).size(), 1u);
    EXPECT_EQ(feed.push(f).size(), 0u) << "the same counter again is a repeat";
    EXPECT_EQ(feed.a.stats.duplicates, 1u);
    EXPECT_EQ(feed.a.UltimaSecuencia, 0x31);
    EXPECT_EQ(feed.push(frame(lapFields(2, 8, 5123, 0x32))).size(), 1u);
    EXPECT_EQ(feed.read, feed.buf.size());
}

TEST(FrameAssembly, CounterZeroRightAfterLoadIsARepeat)
{
    Feed feed;
    EXPECT_EQ(feed.push(frame(lapFields(1, 1, 4000, 0))).size(), 0u);
    EXPECT_EQ(feed.push(frame(lapFields(1, 2, 4000, 1))).size(), 1u);
}

TEST(FrameAssembly, FramesSplitAtEveryPositionAreAcceptedOnce)
{
    const QByteArray stream = frame(lapFields(1, 1, 4000, 1)) + frame(lapFields(2, 1, 4100, 2)) +
                              frame(lapFields(3, 1, 4200, 3));
    for (int cut = 1; cut < stream.size(); ++cut) {
        Feed feed;
        auto got = feed.push(stream.left(cut));
        const auto rest = feed.push(stream.mid(cut));
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_EQ(got.size(), 3u) << "cut at " << cut;
        EXPECT_EQ(got[0][NumContador], 1);
        EXPECT_EQ(got[2][NumContador], 3);
    }
}

TEST(FrameAssembly, BytesBeforeTheFirstStartMarkerGoFromOffsetOne)
{
    Feed feed;
    feed.push(QByteArray::fromHex("112233"));
    EXPECT_EQ(feed.a.PosTrama, 3);
    EXPECT_EQ(feed.a.Trama[1], 0x11);
    EXPECT_EQ(feed.a.Trama[3], 0x33);
    EXPECT_EQ(feed.a.SumaTrama, 0x11 + 0x22 + 0x33);

    // A frame whose start marker was lost right after load is still taken.
    Feed lost;
    const QByteArray f = frame(lapFields(1, 3, 4000, 5));
    EXPECT_EQ(lost.push(f.mid(1)).size(), 1u);
}

TEST(FrameAssembly, BytesAfterAFrameAreIgnoredUntilAMarker)
{
    Feed feed;
    ASSERT_EQ(feed.push(frame(lapFields(1, 1, 4000, 1))).size(), 1u);
    const FrameBytes before = feed.a.Trama;
    feed.push(QByteArray::fromHex("0102030405"));
    EXPECT_EQ(feed.a.PosTrama, 25);
    EXPECT_EQ(feed.a.Trama, before);
    EXPECT_EQ(feed.push(frame(lapFields(1, 2, 4000, 2))).size(), 1u);
}

TEST(FrameAssembly, IgnoredBytesStopCountingAtTheTop)
{
    Feed feed;
    feed.push(frame(lapFields(1, 1, 4000, 1)));
    feed.push(QByteArray(40000, '\x11'));
    EXPECT_EQ(feed.a.PosTrama, 32767);
    EXPECT_EQ(feed.push(frame(lapFields(1, 2, 4000, 2))).size(), 1u);
}

TEST(FrameAssembly, StartMarkerInsideAFrameRestartsIt)
{
    Feed feed;
    const QByteArray cut = frame(lapFields(1, 1, 4000, 1)).left(9);
    const auto got = feed.push(cut + frame(lapFields(1, 2, 4000, 2)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][NumContador], 2);
}

TEST(FrameAssembly, EndMarkerTooEarlyDropsTheShortFrame)
{
    Feed feed;
    ASSERT_EQ(feed.push(frame(lapFields(1, 1, 4000, 1))).size(), 1u);
    QByteArray shortFrame = frame(lapFields(2, 1, 4300, 2));
    shortFrame.remove(12, 1);  // a byte lost on the line
    EXPECT_EQ(feed.push(shortFrame).size(), 0u);
    const auto next = feed.push(frame(lapFields(3, 1, 4500, 3)));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0][NumContador], 3);
}

TEST(FrameAssembly, ZeroCheckByteRebuildsFromTheBuffer)
{
    // Offsets 1 to 17 add up to 0x300: the check byte is 0, the frame is
    // rebuilt from the buffer, and the doubled sum still ends in 0.
    Feed feed;
    const auto got = feed.push(bytesOf(frameWithSum(0x300, 7, 0x00, 0)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(feed.a.stats.resynced, 1u);
    // With adjustment 1 the rebuilt sum plus 2 no longer ends in 0.
    Feed other;
    EXPECT_EQ(other.push(bytesOf(frameWithSum(0x300, 7, 0x00, 1))).size(), 0u);
}

TEST(FrameAssembly, EndMarkerAsCounterIsRebuiltAtTheRealEnd)
{
    // The second frame's counter is 0xEB: it completes a frame early at
    // offset 1 with a zero sum, is rebuilt from the 19 bytes before it (which
    // fail the check), the rest is ignored, and the real end marker rebuilds
    // and accepts the whole frame.
    Feed feed;
    const QByteArray first = frame(lapFields(1, 1, 4000, 0x40));
    auto fields = lapFields(2, 1, 4321, 0xEB);
    FrameBytes second = sim::rawFrame(fields);
    const int32_t sum = sim::frameSum(second);
    second[CheckSum] = static_cast<uint8_t>(sum & 0xFF);
    ASSERT_FALSE(isMarker(second[CheckSum]));
    const auto got = feed.push(first + bytesOf(second));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1][NumContador], 0xEB);
    EXPECT_EQ(got[1], second);
    EXPECT_EQ(feed.a.stats.resynced, 2u);
    EXPECT_EQ(feed.a.stats.badCheck, 1u);
}

TEST(FrameAssembly, StartMarkerAsCounterLosesTheFrame)
{
    // A counter of 0xE0 restarts assembly one byte late: the check byte lands
    // on offset 19 and the frame never passes.
    Feed feed;
    ASSERT_EQ(feed.push(frame(lapFields(1, 1, 4000, 0x40))).size(), 1u);
    FrameBytes odd = sim::rawFrame(lapFields(2, 1, 4321, 0xE0));
    odd[CheckSum] = static_cast<uint8_t>(sim::frameSum(odd) & 0xFF);
    EXPECT_EQ(feed.push(bytesOf(odd)).size(), 0u);
    EXPECT_EQ(feed.push(frame(lapFields(3, 1, 4400, 0x41))).size(), 1u);
}

TEST(FrameAssembly, EarlyExitRereadsTheSameFrameAndDropsIt)
{
    Feed feed;
    const QByteArray stream = frame(lapFields(1, 1, 4000, 1)) + frame(lapFields(2, 1, 4100, 2));
    feed.buf.assign(stream.begin(), stream.end());
    const int64_t bound = static_cast<int64_t>(feed.buf.size()) - 1;
    int calls = 0;
    EXPECT_FALSE(feed.a.run(feed.buf.data(), feed.read, bound, [&](const FrameBytes&) { return ++calls > 1; }));
    EXPECT_EQ(feed.read, 20) << "the tick ends on the first frame's end marker";
    std::vector<uint8_t> counters;
    EXPECT_TRUE(feed.a.run(feed.buf.data(), feed.read, bound, [&](const FrameBytes& f) {
        counters.push_back(f[NumContador]);
        return true;
    }));
    EXPECT_EQ(counters, std::vector<uint8_t>{2}) << "the first frame is not processed twice";
    EXPECT_EQ(feed.read, bound + 1);
}

TEST(FrameBuilderTest, BuiltFramesPassForEveryCounterAndTime)
{
    // Every counter and a spread of sums, markers moved off by the adjustment.
    uint8_t c = 1;
    for (int i = 0; i < 2000; ++i) {
        auto f = lapFields(1 + i % 8, i % 100, 1000 + i * 7919 % 600000, c);
        auto built = sim::buildFrame(f);
        ASSERT_TRUE(built.has_value());
        for (int k = 1; k < MarcaFin; ++k) ASSERT_FALSE(isMarker((*built)[static_cast<size_t>(k)])) << i;
        Feed feed;
        ASSERT_EQ(feed.push(sim::toBytes(*built)).size(), c == 0 ? 0u : 1u) << i;
        c = sim::nextCounter(c);
    }
    EXPECT_FALSE(sim::buildFrame(lapFields(1, 1, 1000, 0xE0)).has_value());
}

}  // namespace frame_assembler_test
