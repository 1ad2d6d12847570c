/*
 * Both readers share date_prefix, which reads fixed-width digit fields at fixed positions, then
 * checks separators and ranges. parse_calendar_date adds an exact length; parse_rfc3339 goes on to
 * the time, fraction and offset, and gets Unix seconds through days_from_civil. Text that does not
 * fit gives nullopt.
 */
#include "text/date_text.hpp"

namespace text {
namespace {

// Reads exactly `width` ASCII digits at `at`.
std::optional<unsigned> digits(std::string_view text, std::size_t at, std::size_t width) {
  // A field that runs past the end gives nullopt, so a field that was read also proves the text
  // reaches that far.
  if (at + width > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned days_in_month(int year, unsigned month) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as it indexes the table.
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(int year, unsigned month, unsigned day) {
  // Years run from March here, so a leap day comes last in its year.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  // Rounds down for negative years too: y = -1 gives era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The "YYYY-MM-DD" at the start of `text` (which may go on).
std::optional<CalendarDate> date_prefix(std::string_view text) {
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  CalendarDate date{static_cast<int>(*year), *month, *day};
  if (date.month < 1 || date.month > 12) return std::nullopt;
  if (date.day < 1 || date.day > days_in_month(date.year, date.month)) return std::nullopt;
  return date;
}

}  // namespace

std::optional<CalendarDate> parse_calendar_date(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  return date_prefix(text);
}

std::optional<DateTime> parse_rfc3339(std::string_view text) {
  if (text.size() < 20) return std::nullopt;
  const auto date = date_prefix(text);
  if (!date || (text[10] != 'T' && text[10] != 't')) return std::nullopt;
  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  const auto second = digits(text, 17, 2);
  if (!hour || !minute || !second || text[13] != ':' || text[16] != ':') return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

  std::size_t at = 19;
  DateTime result;
  if (text[at] == '.') {
    const std::size_t first = ++at;
    std::uint32_t scale = 100'000'000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      result.nanoseconds += static_cast<std::uint32_t>(text[at] - '0') * scale;
      // ".25" adds 200,000,000 and 50,000,000; after nine digits scale is 0 and further digits add
      // nothing.
      scale /= 10;
      ++at;
    }
    if (at == first) return std::nullopt;
  }
  if (at >= text.size()) return std::nullopt;
  if (text[at] == 'Z' || text[at] == 'z') {
    if (at + 1 != text.size()) return std::nullopt;
  } else if (text[at] == '+' || text[at] == '-') {
    const auto offset_hour = digits(text, at + 1, 2);
    const auto offset_minute = digits(text, at + 4, 2);
    // The digit checks come first: once offset_minute is read, text[at + 3] is within the text.
    if (!offset_hour || !offset_minute || at + 6 != text.size() || text[at + 3] != ':')
      return std::nullopt;
    if (*offset_hour > 23 || *offset_minute > 59) return std::nullopt;
    const int sign = text[at] == '-' ? -1 : 1;
    result.offset_minutes = sign * static_cast<int>(*offset_hour * 60 + *offset_minute);
  } else {
    return std::nullopt;
  }

  const std::int64_t local = days_from_civil(date->year, date->month, date->day) * 86'400 +
                             *hour * 3'600 + *minute * 60 + *second;
  // Local time runs ahead of UTC for a positive offset, so 12:00+02:00 becomes 10:00 UTC.
  result.unix_seconds = local - static_cast<std::int64_t>(result.offset_minutes) * 60;
  return result;
}

}  // namespace text
