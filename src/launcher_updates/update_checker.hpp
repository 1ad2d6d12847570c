#pragma once
// The background update checker: one plain thread for the life of the
// process that runs the automatic check at start, 900 s after the end of
// each check it ran, and when offline mode has just been switched off. Its
// clock counts through suspend and ignores wall-clock changes, so a check
// that fell due while the machine slept runs on wake.
// Between checks it sleeps until the next one falls due or a document
// changes (offline mode is a setting), never longer than
// UPDATE_CHECKER_LONGEST_WAIT, since a wait's own clock stops while the
// machine sleeps; after a change it looks again no sooner than
// UPDATE_CHECKER_TICK after its last look.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "launcher_updates/launcher_update_state.hpp"
#include "launcher_updates/updater.hpp"
#include "platform/clock.hpp"

namespace launcher_updates {

inline constexpr std::chrono::seconds UPDATE_CHECKER_TICK{2};
inline constexpr std::chrono::seconds UPDATE_CHECKER_LONGEST_WAIT{30};
inline constexpr std::chrono::seconds UPDATE_CHECK_INTERVAL{900};

struct CheckerServices {
  const platform::Clock* clock = nullptr;  // its monotonic_now()
  // How many times the documents have changed so far.
  std::function<std::uint64_t()> changes;
  // Until a change after `seen`, or `limit` has passed.
  std::function<void(std::uint64_t seen, std::chrono::milliseconds limit)> wait;
  std::function<void(std::chrono::milliseconds)> sleep;
  // One automatic check, to its end.
  std::function<void(const std::shared_ptr<LauncherUpdates>&)> run_check;
};

// The real services: the boot-time clock, the documents' change bell, and
// run_launcher_update_check with manual off.
CheckerServices checker_services(UpdaterSource app);

// Runs for as long as `updates` exists, which in the launcher is the whole
// run (tests let go of it, and the thread then ends at its next cycle).
void run_launcher_update_checker(std::weak_ptr<LauncherUpdates> updates,
                                 const CheckerServices& services);

}  // namespace launcher_updates
