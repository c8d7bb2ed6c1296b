#pragma once
// The workspace's two link timers: Timer1 (20 ms) calls the reader tick and
// Timer2 (50 ms) the decoder tick. They follow the link's switching on and
// off and add nothing but the ticks. Destroy this before the link.
#include "ClockTimer.h"

#include <QObject>
#include <QPointer>

namespace vk::link {

class LapCounterLink;

class LinkTimers : public QObject {
    Q_OBJECT
public:
    static constexpr int kReaderInterval = 20;
    static constexpr int kDecoderInterval = 50;

    // Creates its own two timers on `clock`, both off.
    LinkTimers(LapCounterLink& link, Clock& clock, QObject* parent = nullptr);
    // Drives timers that belong to a window (intervals are set here).
    LinkTimers(LapCounterLink& link, ClockTimer* timer1, ClockTimer* timer2, QObject* parent = nullptr);
    ~LinkTimers() override;

    ClockTimer* Timer1() const { return timer1_; }
    ClockTimer* Timer2() const { return timer2_; }

private:
    void attach();

    LapCounterLink& link_;
    QPointer<ClockTimer> timer1_;
    QPointer<ClockTimer> timer2_;
};

}  // namespace vk::link
