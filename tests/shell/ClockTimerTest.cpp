// Timers made from a clock moved by hand fire as the clock moves, in time
// order; on the system clock they run on the event loop.
#include "ClockTimer.h"
#include "TestKit.h"

#include <QTest>
#include <gtest/gtest.h>

namespace vk::clock_timer_test {
namespace {

// Each timeout of a timer, as "<name>@<clock reading>".
struct FiringLog {
    ManualClock& clock;
    QStringList fired;
    void watch(ClockTimer& t, const QString& name)
    {
        QObject::connect(&t, &ClockTimer::timeout,
                         [this, name] { fired << QStringLiteral("%1@%2").arg(name).arg(clock.monotonicMs()); });
    }
};

TEST(ClockTimer, FiresAtItsTimeOnTheHandMovedClock)
{
    ManualClock clock;
    clock.setTick(0);
    FiringLog log{clock, {}};
    ClockTimer once(clock);
    once.setSingleShot(true);
    once.setInterval(2000);
    log.watch(once, QStringLiteral("once"));
    once.start();
    EXPECT_EQ(once.remainingTime(), 2000);

    clock.advance(1999);
    EXPECT_TRUE(log.fired.isEmpty());
    EXPECT_TRUE(once.isActive());
    EXPECT_EQ(once.remainingTime(), 1);
    clock.advance(1);
    EXPECT_EQ(log.fired, QStringList{QStringLiteral("once@2000")});
    EXPECT_FALSE(once.isActive());
    EXPECT_EQ(once.remainingTime(), -1);
    clock.advance(10000);
    EXPECT_EQ(log.fired.size(), 1) << "a single shot fires once";
}

TEST(ClockTimer, RepeatingTimersFireAsOftenAsDueInTimeOrder)
{
    ManualClock clock;
    clock.setTick(0);
    FiringLog log{clock, {}};
    ClockTimer fast(clock), slow(clock), off(clock);
    fast.setInterval(300);
    slow.setInterval(500);
    off.setInterval(100);
    log.watch(fast, QStringLiteral("fast"));
    log.watch(slow, QStringLiteral("slow"));
    log.watch(off, QStringLiteral("off"));
    slow.start();
    fast.start();
    clock.advance(1000);
    // At 1500 both fall due: slow, re-armed when it fired at 1000, goes
    // before fast, re-armed at 1200.
    EXPECT_EQ(log.fired.join(' '), "fast@300 slow@500 fast@600 fast@900 slow@1000");
    EXPECT_EQ(clock.monotonicMs(), 1000);
    log.fired.clear();
    clock.advance(500);
    EXPECT_EQ(log.fired.join(' '), "fast@1200 slow@1500 fast@1500");

    // Restarting counts a whole interval from now; setInterval on a running
    // timer does the same, as QTimer does.
    log.fired.clear();
    fast.start();
    slow.setInterval(50);
    clock.advance(120);
    EXPECT_EQ(log.fired.join(' '), "slow@1550 slow@1600");
}

TEST(ClockTimer, TimersStartedOrStoppedByATimeoutAreHonouredInTheSameMove)
{
    ManualClock clock;
    clock.setTick(0);
    FiringLog log{clock, {}};
    ClockTimer a(clock), b(clock), c(clock);
    a.setSingleShot(true);
    b.setSingleShot(true);
    c.setInterval(100);
    log.watch(a, QStringLiteral("a"));
    log.watch(b, QStringLiteral("b"));
    log.watch(c, QStringLiteral("c"));
    // a arms b for 50 ms later and stops c; b starts c again.
    QObject::connect(&a, &ClockTimer::timeout, [&] {
        b.start(50);
        c.stop();
    });
    QObject::connect(&b, &ClockTimer::timeout, [&] { c.start(); });
    a.start(250);
    c.start();
    clock.advance(1000);
    EXPECT_EQ(log.fired.join(' '), "c@100 c@200 a@250 b@300 c@400 c@500 c@600 c@700 c@800 c@900 c@1000");

    // A timer deleted by another's timeout does not fire.
    log.fired.clear();
    auto* doomed = new ClockTimer(clock);
    log.watch(*doomed, QStringLiteral("doomed"));
    doomed->start(100);
    a.start(50);
    QObject::disconnect(&a, &ClockTimer::timeout, nullptr, nullptr);
    log.watch(a, QStringLiteral("a"));
    QObject::connect(&a, &ClockTimer::timeout, [&] { delete doomed; });
    c.stop();
    clock.advance(200);
    EXPECT_EQ(log.fired.join(' '), "a@1050");
}

TEST(ClockTimer, ReadingASteppingClockFiresNothing)
{
    test::SteppingClock clock(10);
    clock.setTick(0);
    ClockTimer t(clock);
    int fired = 0;
    uint32_t readInside = 0;
    // The timeout reads the tick, which steps the clock: that must not run
    // the timer again inside its own timeout.
    QObject::connect(&t, &ClockTimer::timeout, [&] {
        ++fired;
        readInside = clock.tickCount();
    });
    t.start(100);
    for (int i = 0; i < 50; ++i) (void)clock.tickCount();
    EXPECT_EQ(fired, 0) << "only advance fires timers";
    clock.advance(0);
    EXPECT_EQ(fired, 5) << "the steps made it due five times";
    EXPECT_GT(readInside, 500u);
}

TEST(ClockTimer, RunsOnTheEventLoopOnTheSystemClock)
{
    SystemClock clock;
    ClockTimer t(clock);
    t.setSingleShot(true);
    t.setTimerType(Qt::PreciseTimer);
    int fired = 0;
    QObject::connect(&t, &ClockTimer::timeout, [&] { ++fired; });
    t.start(10);
    EXPECT_TRUE(t.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 5000));
    EXPECT_FALSE(t.isActive());
}

TEST(ClockTimer, OutlivingItsClockIsHarmless)
{
    auto clock = std::make_unique<ManualClock>();
    ClockTimer t(*clock);
    t.start(100);
    clock.reset();
    EXPECT_FALSE(t.isActive());
    t.start(100);
    t.stop();
}

}  // namespace
}  // namespace vk::clock_timer_test

