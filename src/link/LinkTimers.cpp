/*
 * Drives the link's reader and decoder ticks from two timers and keeps each timer running or
 * stopped as the link asks. Both constructors end in attach, which sets the intervals, connects
 * the timeouts, registers a listener for later switching and then takes over the link's present
 * state.
 */
#include "LinkTimers.h"

#include "LapCounterLink.h"

namespace vk::link {

LinkTimers::LinkTimers(LapCounterLink& link, Clock& clock, QObject* parent)
    : QObject(parent), link_(link), timer1_(new ClockTimer(clock, this)), timer2_(new ClockTimer(clock, this))
{
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer2_->setObjectName(QStringLiteral("Timer2"));
    attach();
}

LinkTimers::LinkTimers(LapCounterLink& link, ClockTimer* timer1, ClockTimer* timer2, QObject* parent)
    : QObject(parent), link_(link), timer1_(timer1), timer2_(timer2)
{
    attach();
}

// The listener captures this object, so it must be gone before the object is.
LinkTimers::~LinkTimers() { link_.setTimerListener({}); }

void LinkTimers::attach()
{
    timer1_->setInterval(kReaderInterval);
    timer2_->setInterval(kDecoderInterval);
    timer1_->setTimerType(Qt::PreciseTimer);
    timer2_->setTimerType(Qt::PreciseTimer);
    connect(timer1_, &ClockTimer::timeout, this, [this] { link_.Timer1_Timer(); });
    connect(timer2_, &ClockTimer::timeout, this, [this] { link_.Timer2_Timer(); });
    link_.setTimerListener([this](LinkTimer t, bool on) {
        ClockTimer* timer = t == LinkTimer::Timer1 ? timer1_.data() : timer2_.data();
        // Null once the timer's owner, such as a window, has deleted it; the switch is then
        // ignored.
        if (!timer) return;
        if (on)
            timer->start();
        else
            timer->stop();
    });
    // Start where the link stands.
    if (link_.timerEnabled(LinkTimer::Timer1)) timer1_->start(); else timer1_->stop();
    if (link_.timerEnabled(LinkTimer::Timer2)) timer2_->start(); else timer2_->stop();
}

}  // namespace vk::link
