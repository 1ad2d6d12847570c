#pragma once
// The maintenance ticker: once a second, under the Core lock, it settles the
// data preparations whose extractor ended and the play time of tracked
// games, and refreshes the notifications. The same bookkeeping runs once
// more when the main window is destroyed, followed by the ending of every
// extractor and the closing of the tracked games' sessions (the games keep
// running).
#include <chrono>

#include "core/core.hpp"
#include "platform/clock.hpp"
#include "runtime/store.hpp"

namespace downloads {

inline constexpr std::chrono::seconds MAINTENANCE_TICK{1};

// One tick's work on the locked Core; `play` is the tracked games' clock.
void run_maintenance_pass(runtime::Core& core, const platform::Clock& clock,
                          const platform::Clock& play);

// The thread body: sleeps a tick, then runs a pass; ends when the Core lock
// is poisoned or the Core is gone.
void run_maintenance_ticker(runtime::WeakStore<runtime::Core> store);

}  // namespace downloads
