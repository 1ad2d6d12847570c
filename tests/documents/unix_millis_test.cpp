/*
 * Checks that now_unix_millis gives a clock's time as unsigned whole milliseconds since 1970,
 * dropping fractions and clamping earlier times to 0.
 */
#include "documents/unix_millis.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fake_clock.hpp"

namespace {

TEST(NowUnixMillis, ReadsTheClockRoundedDownAndZeroBefore1970) {
  using namespace std::chrono;
  test_support::FakeClock clock;
  clock.set_system(system_clock::time_point(seconds(1700000000) + nanoseconds(123999999)));
  EXPECT_EQ(documents::now_unix_millis(clock), 1700000000123u);
  clock.set_unix_millis(0);
  EXPECT_EQ(documents::now_unix_millis(clock), 0u);
  // One nanosecond before the epoch floors to -1 ms, which would wrap to a huge unsigned number
  // without the clamp.
  clock.set_system(system_clock::time_point(-nanoseconds(1)));
  EXPECT_EQ(documents::now_unix_millis(clock), 0u);
  clock.set_unix_millis(-86400000);
  EXPECT_EQ(documents::now_unix_millis(clock), 0u);
  EXPECT_GT(documents::now_unix_millis(), 1700000000000u);
}

}  // namespace
