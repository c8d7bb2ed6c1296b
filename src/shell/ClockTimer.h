#pragma once
// A timer made from the program's clock, with the part of QTimer's surface
// the windows use. On the system clock it runs on a QTimer (the event loop
// fires it); on a clock moved by hand it fires only when that clock is moved
// forward (ManualClock::advance), each due timer in time order.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>

namespace vk {

class Clock;
class ManualClock;

class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(Clock& clock, QObject* parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int ms);
    int interval() const { return interval_; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return singleShot_; }
    void setTimerType(Qt::TimerType type);
    bool isActive() const;
    // Milliseconds until the next timeout; -1 when the timer is off.
    int remainingTime() const;

    // (Re)starts the timer: the first timeout comes one interval from now.
    void start();
    void start(int ms);
    void stop();

signals:
    void timeout();

private:
    friend class ManualClock;
    // Called by the hand-moved clock when this timer is due.
    void fireByHand(int64_t until);
    void forgetClock() { manual_ = nullptr; active_ = false; }

    QTimer* qtimer_ = nullptr;       // on the system clock
    ManualClock* manual_ = nullptr;  // on a clock moved by hand
    int interval_ = 0;
    bool singleShot_ = false;
    bool active_ = false;  // by hand: running
    int64_t due_ = 0;      // by hand: the clock's reading of the next timeout
    uint64_t order_ = 0;   // by hand: among timers due together, the earlier armed first
};

}  // namespace vk
