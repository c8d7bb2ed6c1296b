#pragma once
// The tick count and the time of day, behind one interface so that tests can
// move time by hand.
#include <QDateTime>
#include <cstdint>

namespace vk {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the
    // platform tick counter the stored pass times come from.
    virtual uint32_t tickCount() const = 0;
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds that never wrap (ageing of typed text, waits).
    virtual int64_t monotonicMs() const = 0;
};

class SystemClock : public Clock {
public:
    uint32_t tickCount() const override;
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    int64_t monotonicMs() const override;
};

class ManualClock : public Clock {
public:
    uint32_t tickCount() const override { return static_cast<uint32_t>(ms_); }
    QDateTime now() const override { return start_.addMSecs(ms_ - startMs_); }
    int64_t monotonicMs() const override { return ms_; }
    void advance(int64_t ms) { ms_ += ms; }
    void setTick(int64_t ms) { ms_ = ms; }
    void setNow(const QDateTime& t) { start_ = t; startMs_ = ms_; }

private:
    int64_t ms_ = 1000;
    int64_t startMs_ = 1000;
    QDateTime start_ = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
};

}  // namespace vk
