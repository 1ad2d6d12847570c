#pragma once
// The clocks of the core: the wall clock (times stored in documents) and a
// monotonic clock (durations, timeouts). Tests pass a fake (tests/support).
#include <chrono>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // The wall clock; may jump and may read before 1970.
  virtual std::chrono::system_clock::time_point system_now() const = 0;
  // Never goes back; only differences between its readings mean anything.
  virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
};

// The process's real clocks.
const Clock& system_clock();

}  // namespace platform
