#include "Clock.h"

#include <time.h>

namespace vk {

int64_t SystemClock::monotonicMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t SystemClock::tickCount() const { return static_cast<uint32_t>(monotonicMs()); }

}  // namespace vk
