#pragma once
// Local time in the user's time zone: the calendar date and the minute of the
// day (0..1439), for the download window and the daily discovery seed.
#include <chrono>
#include <cstdint>

#include "platform/clock.hpp"

namespace platform {

struct LocalTime {
  std::chrono::year_month_day date;
  std::uint32_t minute_of_day = 0;  // minutes after local midnight

  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

class TimeZone {
 public:
  virtual ~TimeZone() = default;
  virtual LocalTime to_local(std::chrono::system_clock::time_point at) const = 0;
};

// The user's time zone as the system knows it (TZ, /etc/localtime).
const TimeZone& local_time_zone();

// The local time now, from `clock` in `zone`.
inline LocalTime local_now(const Clock& clock, const TimeZone& zone) {
  return zone.to_local(clock.system_now());
}

}  // namespace platform
