// The receive buffer grows in blocks without moving what it holds, and the
// decoder reads frames that straddle two blocks.
#include "LinkTestKit.h"
#include "LinkTimers.h"
#include "ReceiveBuffer.h"
#include "TestKit.h"
#include "TestRun.h"

#include <gtest/gtest.h>
#include <type_traits>

// This file's own names, apart from those of the files compiled with it.
namespace receive_buffer_test {

using namespace vk;
using namespace vk::link;
using namespace vk::link::test;

TEST(ReceiveBuffer, GrowsInBlocksWithoutMovingWhatItHolds)
{
    ReceiveBuffer b;
    EXPECT_TRUE(b.empty());
    QByteArray all;
    b.store(0, QByteArray("abc"));
    all += "abc";
    const uint8_t* first = b.address(0);
    // Chunks of odd sizes, across several block boundaries.
    for (int i = 0; all.size() < 3 * ReceiveBuffer::kBlockSize + 17; ++i) {
        QByteArray chunk(1000 + i * 37 % 5000, char('a' + i % 26));
        b.store(all.size(), chunk);
        all += chunk;
        ASSERT_EQ(b.address(0), first) << "the first byte moved at chunk " << i;
    }
    EXPECT_EQ(b.size(), all.size());
    EXPECT_EQ(b.mid(0, b.size()), all);
    const int64_t edge = ReceiveBuffer::kBlockSize;
    EXPECT_EQ(b.mid(edge - 2, 4), all.mid(edge - 2, 4));
    EXPECT_EQ(b.capacity(), 4 * ReceiveBuffer::kBlockSize);

    // After a reset the next bytes overwrite from index 0 and the size
    // follows them; the blocks stay.
    b.store(0, QByteArray("Z"));
    EXPECT_EQ(b.size(), 1);
    EXPECT_EQ(b[0], 'Z');
    EXPECT_EQ(b.capacity(), 4 * ReceiveBuffer::kBlockSize);
    EXPECT_EQ(b.mid(0, 10), QByteArray("Z")) << "a listing stops at the size";
}

TEST(ReceiveBuffer, LinkDecodesFramesAcrossBlocksWithSixtyFourBitPositions)
{
    static_assert(std::is_same_v<decltype(std::declval<LapCounterLink>().PunteroEscritura()), int64_t>);
    static_assert(std::is_same_v<decltype(std::declval<LapCounterLink>().PunteroLectura()), int64_t>);
    vk::test::TestApp t;
    RaceSession session;
    vk::test::liveRun(session);
    LapCounterLink link(t.app);
    LinkTimers timers(link, t.app.clock());
    link.setSession(&session);
    RecordingScreen race;
    link.registerRun(RunKind::RaceHeat, &race);
    link.setConfiguredModelIndex(1);
    link.setRaceLaneCountText(QStringLiteral("4"));
    link.startRun();
    link.setTimerEnabled(LinkTimer::Timer1, false);  // no port: the test stores the bytes

    // Filler that is no frame, so that the first frame straddles the first
    // block's end, then laps stored in small pieces.
    link.storeBytes(QByteArray(ReceiveBuffer::kBlockSize - 7, char(0x11)));
    uint8_t counter = 1;
    for (int lap = 1; lap <= 300; ++lap) {
        link.storeBytes(frame(lapFields(1 + lap % 4, lap, 4000 + lap, counter)));
        counter = sim::nextCounter(counter);
        if (lap % 50 == 0) vk::test::runFor(t, vk::test::kDecoderTickMs);
    }
    vk::test::runFor(t, vk::test::kDecoderTickMs);
    ASSERT_EQ(race.laps.size(), 300u);
    EXPECT_EQ(race.laps.front().lapNumber(), 1);
    EXPECT_EQ(race.laps.back().lapNumber(), 300);
    EXPECT_EQ(link.PunteroLectura(), link.PunteroEscritura() + 1);
    EXPECT_EQ(link.BufferCom().size(), link.PunteroEscritura() + 1);
}

}  // namespace receive_buffer_test
