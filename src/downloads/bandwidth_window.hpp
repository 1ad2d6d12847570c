#pragma once
// The download limit's measuring window: the bytes counted since it opened
// with the limit in force, and how long the worker must wait so that they
// do not arrive faster than the limit allows.
#include <chrono>
#include <cstdint>

namespace downloads {

inline constexpr std::chrono::milliseconds THROTTLE_SLEEP_MAX_MS{100};

class BandwidthWindow {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  // A read of `bytes` under the limit `limit_kib` (KiB per second, 0 = none):
  // counted in the open window, or a new window opens when the limit changed.
  void count(std::uint32_t limit_kib, std::uint64_t bytes, Instant now);
  // A new window with the limit `limit_kib` holding the last read's bytes.
  void reopen(std::uint32_t limit_kib, std::uint64_t last_read, Instant now);
  // What is left to wait at `now` (zero or less: go on). Always zero without
  // a limit.
  std::chrono::nanoseconds remaining(Instant now) const;

  std::uint32_t limit_kib() const { return limit_kib_; }

 private:
  std::uint32_t limit_kib_ = 0;
  Instant start_{};
  std::uint64_t bytes_ = 0;
};

}  // namespace downloads
