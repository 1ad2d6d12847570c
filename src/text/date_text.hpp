#pragma once
// Strict readers of the two date forms peers send: a calendar day written
// "YYYY-MM-DD" and an RFC 3339 date-time. Anything looser (unpadded fields,
// a space for "T", a missing offset, a day past the month's end) is refused,
// because these texts are compared and ordered as written.
#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

struct CalendarDate {
  int year = 0;        // 0000 to 9999
  unsigned month = 0;  // 1 to 12
  unsigned day = 0;    // 1 to the month's last day (leap years counted)

  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// Exactly ten characters "YYYY-MM-DD" naming a real day: 2024-02-29 passes,
// 2023-02-29 and 2024-5-1 do not.
std::optional<CalendarDate> parse_calendar_date(std::string_view text);

struct DateTime {
  std::int64_t unix_seconds = 0;  // the instant, offset applied (a leap second counts as the next)
  std::uint32_t nanoseconds = 0;  // the fraction, cut after nine digits
  int offset_minutes = 0;         // as written; "Z" and "-00:00" are 0

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// An RFC 3339 date-time: "YYYY-MM-DDTHH:MM:SS", an optional fraction of one
// or more digits, then "Z" or "+hh:mm"/"-hh:mm". "t" and "z" may be lower
// case; the second may be 60 (a leap second).
std::optional<DateTime> parse_rfc3339(std::string_view text);

}  // namespace text
