#include "launcher_updates/update_checker.hpp"

#include <algorithm>
#include <thread>

#include "launcher_updates/update_check.hpp"
#include "platform/play_clock.hpp"
#include "runtime/shared.hpp"

namespace launcher_updates {
namespace {

// A probe that fails (a poisoned Core) or throws counts as offline.
bool looks_offline(const LauncherUpdates& updates) {
  try {
    const auto probe = updates.blocker_probe();
    return !probe || probe->offline;
  } catch (...) {
    return true;
  }
}

}  // namespace

CheckerServices checker_services(UpdaterSource app) {
  CheckerServices services;
  services.clock = &platform::play_clock();
  services.changes = [] { return runtime::state_changed().rings(); };
  services.wait = [](std::uint64_t seen, std::chrono::milliseconds limit) {
    (void)runtime::state_changed().wait_after(seen, limit);
  };
  services.sleep = [](std::chrono::milliseconds span) { std::this_thread::sleep_for(span); };
  services.run_check = [app](const std::shared_ptr<LauncherUpdates>& updates) {
    run_launcher_update_check(app, updates, false);
  };
  return services;
}

void run_launcher_update_checker(std::weak_ptr<LauncherUpdates> weak,
                                 const CheckerServices& services) {
  using std::chrono::milliseconds;
  auto deadline = services.clock->monotonic_now();
  bool was_offline = true;
  for (;;) {
    auto updates = weak.lock();
    if (!updates) return;
    // Read before the look: a change after it ends the wait below.
    const std::uint64_t seen = services.changes();
    const auto looked = services.clock->monotonic_now();
    const bool offline = looks_offline(*updates);
    if (looked >= deadline || (was_offline && !offline)) {
      // A check that throws past its own root is over as well: the next
      // one comes at its time.
      try {
        services.run_check(updates);
      } catch (...) {
      }
      deadline = services.clock->monotonic_now() + UPDATE_CHECK_INTERVAL;
    }
    updates.reset();
    was_offline = offline;
    const auto until_due =
        std::chrono::duration_cast<milliseconds>(deadline - services.clock->monotonic_now());
    services.wait(
        seen, std::clamp<milliseconds>(until_due, milliseconds(0), UPDATE_CHECKER_LONGEST_WAIT));
    // Documents change many times a second during a download.
    const auto since =
        std::chrono::duration_cast<milliseconds>(services.clock->monotonic_now() - looked);
    if (since < UPDATE_CHECKER_TICK) services.sleep(UPDATE_CHECKER_TICK - since);
  }
}

}  // namespace launcher_updates
