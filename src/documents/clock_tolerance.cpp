/*
 * Holds times to one shared bound, which clamp_stored_time takes from within_clock_tolerance.
 */
#include "documents/clock_tolerance.hpp"

#include <limits>

namespace documents {

bool within_clock_tolerance(std::uint64_t time, std::uint64_t now) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  // Near the top of the range the sum would wrap to a small bound.
  const std::uint64_t bound = now > max - CLOCK_TOLERANCE_MS ? max : now + CLOCK_TOLERANCE_MS;
  return time <= bound;
}

std::uint64_t clamp_stored_time(std::uint64_t time, std::uint64_t now) {
  return within_clock_tolerance(time, now) ? time : now;
}

}  // namespace documents
