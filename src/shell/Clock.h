#pragma once
// The tick count and the time of day, behind one interface so that tests can
// move time by hand.
#include <QDateTime>
#include <cstdint>
#include <vector>

namespace vk {

class ClockTimer;
class ManualClock;

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the
    // platform tick counter the stored pass times come from.
    virtual uint32_t tickCount() const = 0;
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds that never wrap (ageing of typed text, waits).
    virtual int64_t monotonicMs() const = 0;
    // The clock when it is moved by hand: timers made from it (ClockTimer)
    // fire when it moves forward, not on the event loop.
    virtual ManualClock* handMoved() { return nullptr; }
};

class SystemClock : public Clock {
public:
    uint32_t tickCount() const override;
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    int64_t monotonicMs() const override;
};

class ManualClock : public Clock {
public:
    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    ~ManualClock() override;

    uint32_t tickCount() const override { return static_cast<uint32_t>(ms_); }
    QDateTime now() const override { return start_.addMSecs(ms_ - startMs_); }
    int64_t monotonicMs() const override { return ms_; }
    ManualClock* handMoved() override { return this; }
    // Moves the clock `ms` forward. Every timer made from it that falls due
    // on the way fires, in time order (timers due together in the order they
    // were armed), the clock reading its due time while it fires; a repeating
    // one fires as often as it falls due, and timers started or stopped by a
    // timeout are honoured in the same move.
    void advance(int64_t ms);
    // Sets the reading; no timer fires (one already due fires on the next
    // advance).
    void setTick(int64_t ms) { ms_ = ms; }
    void setNow(const QDateTime& t) { start_ = t; startMs_ = ms_; }

protected:
    // Moves the reading forward without firing any timer.
    void skip(int64_t ms) { ms_ += ms; }

private:
    friend class ClockTimer;
    std::vector<ClockTimer*> timers_;
    uint64_t timerOrder_ = 0;
    int64_t ms_ = 1000;
    int64_t startMs_ = 1000;
    QDateTime start_ = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
};

}  // namespace vk
