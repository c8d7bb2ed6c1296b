/*
 * Runs a timer on one of two engines, chosen once in the constructor: a child QTimer whose timeout
 * is passed on, or a place in the list of a ManualClock. By hand, start records a due time and an
 * arming number; the clock's advance picks timers by these and calls fireByHand. Once that clock
 * has gone, start does nothing.
 */
#include "ClockTimer.h"

#include "Clock.h"

#include <algorithm>

namespace vk {

ClockTimer::ClockTimer(Clock& clock, QObject* parent) : QObject(parent), manual_(clock.handMoved())
{
    if (manual_) {
        manual_->timers_.push_back(this);
    } else {
        qtimer_ = new QTimer(this);
        connect(qtimer_, &QTimer::timeout, this, &ClockTimer::timeout);
    }
}

ClockTimer::~ClockTimer()
{
    if (manual_) std::erase(manual_->timers_, this);
}

void ClockTimer::setInterval(int ms)
{
    interval_ = ms;
    if (qtimer_) {
        qtimer_->setInterval(ms);
    } else if (active_) {
        start();  // as QTimer does: a running timer counts the new interval from now
    }
}

void ClockTimer::setSingleShot(bool singleShot)
{
    singleShot_ = singleShot;
    if (qtimer_) qtimer_->setSingleShot(singleShot);
}

void ClockTimer::setTimerType(Qt::TimerType type)
{
    if (qtimer_) qtimer_->setTimerType(type);
}

bool ClockTimer::isActive() const { return qtimer_ ? qtimer_->isActive() : active_; }

int ClockTimer::remainingTime() const
{
    if (qtimer_) return qtimer_->remainingTime();
    if (!active_ || !manual_) return -1;
    // A due time the reading has already passed, as after setTick, counts as 0, so -1 keeps
    // meaning off.
    return int(std::max<int64_t>(0, due_ - manual_->monotonicMs()));
}

void ClockTimer::start()
{
    if (qtimer_) {
        qtimer_->start();
        return;
    }
    if (!manual_) return;
    active_ = true;
    due_ = manual_->ms_ + std::max(0, interval_);
    order_ = ++manual_->timerOrder_;
}

void ClockTimer::start(int ms)
{
    setInterval(ms);
    start();
}

void ClockTimer::stop()
{
    if (qtimer_)
        qtimer_->stop();
    else
        active_ = false;
}

// The next due time is set before the signal, so a slot's own start or stop stands. With interval
// 100, due 1100 and `until` 1350, it fires at 1100, 1200 and 1300 and is left due at 1400.
void ClockTimer::fireByHand(int64_t until)
{
    if (singleShot_) {
        active_ = false;
    } else {
        // A repeating timer without an interval fires once per move.
        due_ = interval_ > 0 ? due_ + interval_ : until + 1;
        order_ = ++manual_->timerOrder_;
    }
    emit timeout();
}

}  // namespace vk
