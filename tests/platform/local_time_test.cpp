#include "platform/local_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/fake_clock.hpp"
#include "support/scoped_variable.hpp"

namespace {

using namespace std::chrono;

struct ZoneCase {
  std::int64_t unix_millis;
  int offset_minutes;
  year_month_day date;
  std::uint32_t minute;
};

TEST(LocalTime, FixedOffsetZoneGivesDateAndMinuteOfDay) {
  const ZoneCase cases[] = {
      {0, 0, 1970y / 1 / 1, 0},
      {0, -60, 1969y / 12 / 31, 23 * 60},
      {1700000000000, 0, 2023y / 11 / 14, 22 * 60 + 13},
      {1700000000000, 120, 2023y / 11 / 15, 13},
      {-1, 0, 1969y / 12 / 31, 1439},
  };
  for (const auto& c : cases) {
    test_support::FakeClock clock;
    clock.set_unix_millis(c.unix_millis);
    const auto at =
        platform::local_now(clock, test_support::FixedOffsetTimeZone(minutes(c.offset_minutes)));
    EXPECT_EQ(at.date, c.date) << c.unix_millis;
    EXPECT_EQ(at.minute_of_day, c.minute) << c.unix_millis;
  }
}

TEST(LocalTime, SystemZoneFollowsTz) {
  platform::LocalTime at;
  {
    const test_support::ScopedVariable tz("TZ", "UTC+05:30");  // POSIX form: 5h30 west of UTC
    ::tzset();
    at =
        platform::local_time_zone().to_local(system_clock::time_point(milliseconds(1700000000000)));
  }
  ::tzset();
  EXPECT_EQ(at.date, 2023y / 11 / 14);
  EXPECT_EQ(at.minute_of_day, 16u * 60 + 43);
}

}  // namespace
