#include "LinkTimers.h"

#include "LapCounterLink.h"

namespace vk::link {

LinkTimers::LinkTimers(LapCounterLink& link, QObject* parent)
    : QObject(parent), link_(link), timer1_(new QTimer(this)), timer2_(new QTimer(this))
{
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer2_->setObjectName(QStringLiteral("Timer2"));
    attach();
}

LinkTimers::LinkTimers(LapCounterLink& link, QTimer* timer1, QTimer* timer2, QObject* parent)
    : QObject(parent), link_(link), timer1_(timer1), timer2_(timer2)
{
    attach();
}

LinkTimers::~LinkTimers() { link_.setTimerListener({}); }

void LinkTimers::attach()
{
    timer1_->setInterval(kReaderInterval);
    timer2_->setInterval(kDecoderInterval);
    timer1_->setTimerType(Qt::PreciseTimer);
    timer2_->setTimerType(Qt::PreciseTimer);
    connect(timer1_, &QTimer::timeout, this, [this] { link_.Timer1_Timer(); });
    connect(timer2_, &QTimer::timeout, this, [this] { link_.Timer2_Timer(); });
    link_.setTimerListener([this](LinkTimer t, bool on) {
        QTimer* timer = t == LinkTimer::Timer1 ? timer1_.data() : timer2_.data();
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
