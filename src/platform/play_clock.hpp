#pragma once
// Play time is measured on a clock that keeps counting while the machine is
// suspended (a game left running over a suspend was running all that time,
// as the wall clock also says) and that never jumps with the wall clock.
#include "platform/clock.hpp"

namespace platform {

// The wall clock as system_clock() gives it; monotonic_now() reads the
// boot-time clock (CLOCK_BOOTTIME). Its readings only mean something against
// each other, never against steady_clock readings.
const Clock& play_clock();

}  // namespace platform
