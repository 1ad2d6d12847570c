#include "launcher_updates/update_checker.hpp"

#include <thread>

#include "launcher_updates/update_check.hpp"
#include "platform/play_clock.hpp"

namespace launcher_updates {

CheckerServices checker_services(UpdaterSource app) {
  CheckerServices services;
  services.clock = &platform::play_clock();
  services.sleep = [](std::chrono::seconds s) { std::this_thread::sleep_for(s); };
  services.run_check = [app](const std::shared_ptr<LauncherUpdates>& updates) {
    run_launcher_update_check(app, updates, false);
  };
  return services;
}

void run_launcher_update_checker(std::weak_ptr<LauncherUpdates> weak,
                                 const CheckerServices& services) {
  auto deadline = services.clock->monotonic_now();
  bool was_offline = true;
  for (;;) {
    auto updates = weak.lock();
    if (!updates) return;
    // A probe that fails (a poisoned Core) counts as offline.
    const auto probe = updates->blocker_probe();
    const bool offline = !probe || probe->offline;
    if (services.clock->monotonic_now() >= deadline || (was_offline && !offline)) {
      services.run_check(updates);
      deadline = services.clock->monotonic_now() + UPDATE_CHECK_INTERVAL;
    }
    updates.reset();
    services.sleep(UPDATE_CHECKER_TICK);
    was_offline = offline;
  }
}

}  // namespace launcher_updates
