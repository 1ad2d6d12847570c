/*
 * Compares the time the counted bytes should have taken under the limit with the time since the
 * window opened.
 */
#include "downloads/bandwidth_window.hpp"

#include <limits>

namespace downloads {

void BandwidthWindow::count(std::uint32_t limit_kib, std::uint64_t bytes, Instant now) {
  // Bytes read under the old limit are dropped, so they cannot distort the wait under the new one.
  if (limit_kib != limit_kib_) return reopen(limit_kib, bytes, now);
  // The sum stops at the type's maximum; a wrap to a small number would end the throttling early.
  const auto room = std::numeric_limits<std::uint64_t>::max() - bytes_;
  bytes_ += bytes < room ? bytes : room;
}

void BandwidthWindow::reopen(std::uint32_t limit_kib, std::uint64_t last_read, Instant now) {
  limit_kib_ = limit_kib;
  start_ = now;
  bytes_ = last_read;
}

std::chrono::nanoseconds BandwidthWindow::remaining(Instant now) const {
  if (limit_kib_ == 0) return std::chrono::nanoseconds::zero();
  // Whole nanoseconds without rounding through a double: 65,536 bytes at
  // 100 KiB/s are exactly 640 ms.
  __extension__ using Wide = unsigned __int128;
  const Wide per_second = static_cast<Wide>(limit_kib_) * 1024;
  const Wide target_ns = static_cast<Wide>(bytes_) * 1'000'000'000 / per_second;
  // The cap keeps the narrowing to 64 bits in range and leaves room for the subtraction below.
  const auto cap = static_cast<Wide>(std::numeric_limits<std::int64_t>::max() / 2);
  const auto target = std::chrono::nanoseconds(static_cast<std::int64_t>(target_ns < cap ? target_ns : cap));
  return target - std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_);
}

}  // namespace downloads
