/*
 * Checks the limit on times ahead of the clock, in milliseconds: up to 86,400,000 (one day) past
 * now is accepted, and a stored time beyond that becomes now, while earlier ones stay unchanged.
 */
#include "documents/clock_tolerance.hpp"

#include <gtest/gtest.h>

#include <limits>

TEST(ClockTolerance, OneDayAheadPassesAndOneMillisecondMoreDoesNot) {
  const std::uint64_t now = 1'700'000'000'000;
  EXPECT_TRUE(documents::within_clock_tolerance(now + 86'400'000, now));
  EXPECT_FALSE(documents::within_clock_tolerance(now + 86'400'001, now));
  EXPECT_TRUE(documents::within_clock_tolerance(0, now));
  // A clock before the epoch reads as 0: the bound is then one day itself.
  EXPECT_TRUE(documents::within_clock_tolerance(86'400'000, 0));
  EXPECT_FALSE(documents::within_clock_tolerance(86'400'001, 0));
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  // Adding a day to now would wrap here to 86,399,994 and wrongly refuse max, so the check must
  // survive overflow.
  EXPECT_TRUE(documents::within_clock_tolerance(max, max - 5));
}

TEST(ClockTolerance, StoredTimesBeyondTheBoundAreBroughtBackToNow) {
  const std::uint64_t now = 1'700'000'000'000;
  EXPECT_EQ(documents::clamp_stored_time(now + 86'400'000, now), now + 86'400'000);
  EXPECT_EQ(documents::clamp_stored_time(now + 86'400'001, now), now);
  EXPECT_EQ(documents::clamp_stored_time(5, now), 5u);
}
