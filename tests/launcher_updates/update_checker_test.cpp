// The background checker's schedule on a clock the test moves.
#include "launcher_updates/update_checker.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "support/fake_clock.hpp"
#include "support/launcher_update_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::UpdateWorld;

struct StopChecker {};

// A run of the checker on a clock the test moves, until `end` seconds have
// passed. A check takes `check_takes`; each of `changes` runs at its second
// (from the start) as a document change that ends the checker's wait.
struct CheckerRun {
  std::vector<long> checks;  // the seconds since the start at which each began
  std::vector<std::chrono::milliseconds> waits;
};

CheckerRun run_checker(UpdateWorld& world, long end, std::chrono::seconds check_takes,
                       std::map<long, std::function<void()>> changes = {},
                       test_support::FakeClock* moved = nullptr) {
  test_support::FakeClock own;
  test_support::FakeClock& clock = moved ? *moved : own;
  const auto start = clock.monotonic_now();
  const auto at = [&](long second) { return start + std::chrono::seconds(second); };
  CheckerRun run;
  std::uint64_t rung = 0;
  launcher_updates::CheckerServices services;
  services.clock = &clock;
  services.run_check = [&](const std::shared_ptr<launcher_updates::LauncherUpdates>&) {
    run.checks.push_back(
        std::chrono::duration_cast<std::chrono::seconds>(clock.monotonic_now() - start).count());
    clock.advance(check_takes);
  };
  services.changes = [&] { return rung; };
  services.wait = [&](std::uint64_t seen, std::chrono::milliseconds limit) {
    run.waits.push_back(limit);
    if (seen != rung) return;
    const auto woken = clock.monotonic_now() + limit;
    auto next = changes.upper_bound(
        std::chrono::duration_cast<std::chrono::seconds>(clock.monotonic_now() - start).count());
    if (next != changes.end() && at(next->first) <= woken) {
      clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(at(next->first) -
                                                                          clock.monotonic_now()));
      next->second();
      ++rung;
    } else {
      clock.advance(limit);
    }
    if (clock.monotonic_now() >= at(end)) throw StopChecker{};
  };
  services.sleep = [&](std::chrono::milliseconds span) { clock.advance(span); };
  if (auto it = changes.find(0); it != changes.end()) it->second();
  try {
    launcher_updates::run_launcher_update_checker(world.updates, services);
  } catch (const StopChecker&) {
  }
  return run;
}

TEST(UpdateChecker, ChecksAtStartAndThen900SecondsAfterEachEnds) {
  UpdateWorld world;
  // Each check takes 180 s.
  EXPECT_EQ(run_checker(world, 2'500, 180s).checks, (std::vector<long>{0, 1'080, 2'160}));
}

TEST(UpdateChecker, StartingOfflineChecksOnceAndAgainWhenOnline) {
  UpdateWorld world;
  const auto run = run_checker(world, 200, 0s,
                               {{0, [&] { world.set_offline(true); }},
                                {20, [&] { world.set_offline(false); }},
                                {40, [&] { world.set_offline(true); }},
                                {60, [&] { world.set_offline(false); }}});
  EXPECT_EQ(run.checks, (std::vector<long>{0, 20, 60}));
}

TEST(UpdateChecker, AFailedProbeCountsAsOffline) {
  UpdateWorld world;
  world.poison_core();
  EXPECT_EQ(run_checker(world, 2'000, 0s).checks, (std::vector<long>{0, 900, 1'800}));
}

// A probe or a check that throws ends that look, not the thread: the checks
// keep their schedule.
TEST(UpdateChecker, ALookThatThrowsKeepsTheSchedule) {
  const auto updates = std::make_shared<launcher_updates::LauncherUpdates>(
      "unused", []() -> Result<launcher_updates::RestartBlockers> { throw std::bad_alloc(); },
      launcher_updates::LauncherUpdateStatus{});
  test_support::FakeClock clock;
  std::vector<long> checks;
  launcher_updates::CheckerServices services;
  services.clock = &clock;
  const auto start = clock.monotonic_now();
  services.run_check = [&](const auto&) {
    checks.push_back(
        std::chrono::duration_cast<std::chrono::seconds>(clock.monotonic_now() - start).count());
    throw std::bad_alloc();
  };
  services.changes = [] { return std::uint64_t{0}; };
  services.wait = [&](std::uint64_t, std::chrono::milliseconds limit) {
    clock.advance(limit);
    if (clock.monotonic_now() - start >= std::chrono::seconds(2'000)) throw StopChecker{};
  };
  services.sleep = [&](std::chrono::milliseconds span) { clock.advance(span); };
  EXPECT_THROW(launcher_updates::run_launcher_update_checker(updates, services), StopChecker);
  EXPECT_EQ(checks, (std::vector<long>{0, 900, 1'800}));
}

TEST(UpdateChecker, TheWallClockPlaysNoPart) {
  UpdateWorld world;
  test_support::FakeClock clock;
  const auto run =
      run_checker(world, 2'000, 0s,
                  {{200, [&] { clock.set_system(std::chrono::system_clock::time_point{}); }},
                   {400, [&] { clock.set_unix_millis(4'102'444'800'000); }}},
                  &clock);
  EXPECT_EQ(run.checks, (std::vector<long>{0, 900, 1'800}));
}

TEST(UpdateChecker, SleepsUntilTheNextCheckAndLooksAgainSoonAfterAChange) {
  UpdateWorld world;
  // At rest: no wait is longer than the longest, and a quarter of an hour
  // takes a few dozen of them rather than one every tick.
  const auto resting = run_checker(world, 1'800, 0s);
  EXPECT_LE(resting.waits.size(), 62u);
  for (const auto wait : resting.waits)
    EXPECT_LE(wait, launcher_updates::UPDATE_CHECKER_LONGEST_WAIT);
  // A change every second for a minute: a look at most every tick.
  std::map<long, std::function<void()>> busy;
  for (long second = 1; second <= 60; ++second) busy[second] = [] {};
  const auto changing = run_checker(world, 61, 0s, busy);
  EXPECT_LE(changing.waits.size(), 31u);
}

TEST(UpdateChecker, EndsOnceTheStateIsGone) {
  auto world = std::make_unique<UpdateWorld>();
  std::weak_ptr<launcher_updates::LauncherUpdates> weak = world->updates;
  test_support::FakeClock clock;
  int checks = 0;
  launcher_updates::CheckerServices services;
  services.clock = &clock;
  services.run_check = [&](const auto&) { ++checks; };
  services.changes = [] { return std::uint64_t{0}; };
  services.wait = [&](std::uint64_t, std::chrono::milliseconds) { world.reset(); };
  services.sleep = [](std::chrono::milliseconds) {};
  launcher_updates::run_launcher_update_checker(weak, services);  // returns
  EXPECT_EQ(checks, 1);
}

}  // namespace
