#pragma once
// The clocks of the core: the wall clock (times stored in documents) and a
// monotonic clock (durations, timeouts). Tests pass a fake (tests/support).
#include <chrono>
#include <cstdint>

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

// The whole seconds from `start` to `now` on one monotonic clock; 0 when
// `now` is not after `start`.
inline std::uint64_t whole_seconds_between(std::chrono::steady_clock::time_point start,
                                           std::chrono::steady_clock::time_point now) {
  if (now <= start) return 0;
  return std::uint64_t(std::chrono::duration_cast<std::chrono::seconds>(now - start).count());
}

// The first instant after `now` at which the whole seconds since `start`
// grow.
inline std::chrono::steady_clock::time_point next_whole_second(
    std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point now) {
  return start + std::chrono::seconds(whole_seconds_between(start, now) + 1);
}

}  // namespace platform
