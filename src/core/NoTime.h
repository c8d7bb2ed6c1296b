#pragma once
// The lap time number of a lap without a time: Historial.Tiempo of a first
// pass or of a lap added by hand, the race tables' best lap when there is
// none. The one place it is written: queries bind it as a parameter.
#include <cstdint>

namespace vk::laptime {

constexpr int64_t NoTime = 9999999;

}  // namespace vk::laptime
