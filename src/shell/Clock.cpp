/*
 * Reads the system's monotonic clock, and moves a manual clock forward while firing its timers on
 * the way.
 */
#include "Clock.h"

#include "ClockTimer.h"

#include <time.h>

namespace vk {

int64_t SystemClock::monotonicMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t SystemClock::tickCount() const { return static_cast<uint32_t>(monotonicMs()); }

ManualClock::~ManualClock()
{
    // A timer may outlive its clock; without this its destructor would reach into a list that is
    // gone.
    for (ClockTimer* t : timers_) t->forgetClock();
}

void ManualClock::advance(int64_t ms)
{
    const int64_t until = ms_ + ms;
    for (;;) {
        ClockTimer* next = nullptr;
        // Searched afresh after each timeout, since a slot may start, stop or destroy timers.
        for (ClockTimer* t : timers_) {
            if (!t->active_ || t->due_ > until) continue;
            if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->order_ < next->order_)) next = t;
        }
        if (!next) break;
        // An overdue timer fires without turning the reading back.
        if (next->due_ > ms_) ms_ = next->due_;
        next->fireByHand(until);
    }
    if (until > ms_) ms_ = until;
}

}  // namespace vk
