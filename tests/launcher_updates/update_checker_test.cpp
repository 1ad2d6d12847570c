// The background checker's schedule on a clock the test moves.
#include "launcher_updates/update_checker.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "support/fake_clock.hpp"
#include "support/launcher_update_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::UpdateWorld;

struct StopChecker {};

// Runs the checker for `ticks` cycles. A check takes `check_takes`; `at_tick`
// runs before the probe of the cycle with that number (from 0). Gives the
// seconds since the start at which each check began.
std::vector<long> run_checker(UpdateWorld& world, int ticks, std::chrono::seconds check_takes,
                              std::map<int, std::function<void()>> at_tick = {},
                              test_support::FakeClock* moved = nullptr) {
  test_support::FakeClock own;
  test_support::FakeClock& clock = moved ? *moved : own;
  const auto start = clock.monotonic_now();
  std::vector<long> checks;
  int tick = 0;
  launcher_updates::CheckerServices services;
  services.clock = &clock;
  services.run_check = [&](const std::shared_ptr<launcher_updates::LauncherUpdates>&) {
    checks.push_back(
        std::chrono::duration_cast<std::chrono::seconds>(clock.monotonic_now() - start).count());
    clock.advance(check_takes);
  };
  services.sleep = [&](std::chrono::seconds s) {
    clock.advance(s);
    if (++tick == ticks) throw StopChecker{};
    if (auto it = at_tick.find(tick); it != at_tick.end()) it->second();
  };
  if (auto it = at_tick.find(0); it != at_tick.end()) it->second();
  try {
    launcher_updates::run_launcher_update_checker(world.updates, services);
  } catch (const StopChecker&) {
  }
  return checks;
}

TEST(UpdateChecker, ChecksAtStartAndThen900SecondsAfterEachEnds) {
  UpdateWorld world;
  // 1,000 ticks are 2,000 s; each check takes 180 s.
  EXPECT_EQ(run_checker(world, 1'000, 180s), (std::vector<long>{0, 1'080, 2'160}));
}

TEST(UpdateChecker, StartingOfflineChecksOnceAndAgainWhenOnline) {
  UpdateWorld world;
  const auto checks = run_checker(world, 100, 0s,
                                  {{0, [&] { world.set_offline(true); }},
                                   {10, [&] { world.set_offline(false); }},
                                   {20, [&] { world.set_offline(true); }},
                                   {30, [&] { world.set_offline(false); }}});
  EXPECT_EQ(checks, (std::vector<long>{0, 20, 60}));
}

TEST(UpdateChecker, AFailedProbeCountsAsOffline) {
  UpdateWorld world;
  world.poison_core();
  EXPECT_EQ(run_checker(world, 1'000, 0s), (std::vector<long>{0, 900, 1'800}));
}

TEST(UpdateChecker, TheWallClockPlaysNoPart) {
  UpdateWorld world;
  test_support::FakeClock clock;
  const auto checks =
      run_checker(world, 1'000, 0s,
                  {{100, [&] { clock.set_system(std::chrono::system_clock::time_point{}); }},
                   {200, [&] { clock.set_unix_millis(4'102'444'800'000); }}},
                  &clock);
  EXPECT_EQ(checks, (std::vector<long>{0, 900, 1'800}));
}

TEST(UpdateChecker, EndsOnceTheStateIsGone) {
  auto world = std::make_unique<UpdateWorld>();
  std::weak_ptr<launcher_updates::LauncherUpdates> weak = world->updates;
  test_support::FakeClock clock;
  int checks = 0;
  launcher_updates::CheckerServices services;
  services.clock = &clock;
  services.run_check = [&](const auto&) { ++checks; };
  services.sleep = [&](std::chrono::seconds) { world.reset(); };
  launcher_updates::run_launcher_update_checker(weak, services);  // returns
  EXPECT_EQ(checks, 1);
}

}  // namespace
