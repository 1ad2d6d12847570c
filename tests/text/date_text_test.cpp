/*
 * Runs the two date parsers over tables of accepted and refused texts. Each row pairs a text with
 * the value expected, or with none where the parser must refuse it. The trace in each loop names
 * the row, since all rows of a table share one expectation.
 */
#include "text/date_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using text::CalendarDate;
using text::DateTime;

// Leap years follow the Gregorian rule: 2000 divides by 400 and has a 29 February, 1900 does not.
// "+2024-01-0" is ten characters long, so a check of the length alone would let it through.
TEST(CalendarDateText, OnlyRealPaddedDaysPass) {
  const struct {
    const char* text;
    std::optional<CalendarDate> date;
  } cases[] = {
      {"2024-02-29", CalendarDate{2024, 2, 29}},
      {"2000-02-29", CalendarDate{2000, 2, 29}},
      {"0000-01-01", CalendarDate{0, 1, 1}},
      {"9999-12-31", CalendarDate{9999, 12, 31}},
      {"2024-04-30", CalendarDate{2024, 4, 30}},
      {"2023-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2024-04-31", std::nullopt},
      {"2024-5-1", std::nullopt},
      {"2024-05-1", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-13-10", std::nullopt},
      {"2024-01-00", std::nullopt},
      {"2024/01/02", std::nullopt},
      {"2024-01-02 ", std::nullopt},
      {"2024-01-02T00:00:00Z", std::nullopt},
      {"+2024-01-0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::parse_calendar_date(c.text), c.date);
  }
}

// The first number is seconds in UTC, the second nanoseconds, the third the offset in minutes.
// 12:20:30+02:00 is therefore 10:20:30 UTC with 120 kept beside it. Digits past the ninth are cut,
// not rounded, and the leap second 23:59:60 counts as the following midnight, 1483228800.
TEST(Rfc3339Text, FormsOfTheRfcPassAndLooserOnesFail) {
  const struct {
    const char* text;
    std::optional<DateTime> time;
  } cases[] = {
      {"1970-01-01T00:00:00Z", DateTime{0, 0, 0}},
      {"2024-05-03T10:20:30Z", DateTime{1714731630, 0, 0}},
      {"2024-05-03t10:20:30z", DateTime{1714731630, 0, 0}},
      {"2024-05-03T12:20:30+02:00", DateTime{1714731630, 0, 120}},
      {"2024-05-03T09:50:30-00:30", DateTime{1714731630, 0, -30}},
      {"2024-05-03T10:20:30-00:00", DateTime{1714731630, 0, 0}},
      {"2024-05-03T10:20:30.5Z", DateTime{1714731630, 500'000'000, 0}},
      {"2024-05-03T10:20:30.123456789123Z", DateTime{1714731630, 123'456'789, 0}},
      {"2016-12-31T23:59:60Z", DateTime{1483228800, 0, 0}},
      {"1969-12-31T23:59:59Z", DateTime{-1, 0, 0}},
      {"2024-02-29T00:00:00Z", DateTime{1709164800, 0, 0}},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-05-03 10:20:30Z", std::nullopt},
      {"2024-05-03T10:20:30", std::nullopt},
      {"2024-05-03T10:20Z", std::nullopt},
      {"2024-05-03T24:00:00Z", std::nullopt},
      {"2024-05-03T10:60:00Z", std::nullopt},
      {"2024-05-03T10:20:61Z", std::nullopt},
      {"2024-05-03T10:20:30.Z", std::nullopt},
      {"2024-05-03T10:20:30+0200", std::nullopt},
      {"2024-05-03T10:20:30+02", std::nullopt},
      {"2024-05-03T10:20:30+24:00", std::nullopt},
      {"2024-05-03T10:20:30+02:60", std::nullopt},
      {"2024-05-03T10:20:30ZZ", std::nullopt},
      {"2024-05-03T10:20:30+02:00 ", std::nullopt},
      {"2024-5-03T10:20:30Z", std::nullopt},
      {"2024-05-03T1:20:30Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::parse_rfc3339(c.text), c.time);
  }
}

}  // namespace
