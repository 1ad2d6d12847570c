#pragma once
// The maintenance ticker: once a second it settles, under the Core lock, the
// data preparations whose extractor ended and the play time of tracked
// games, and refreshes the notifications. With no preparation running, no
// game tracked and the notices derived from the documents as they stand, a
// tick has nothing to do (notices follow only the documents): the ticker
// then sleeps until a document changes or a game or preparation starts, and
// ticks at once. The same bookkeeping runs once more when the main
// window is destroyed, followed by the ending of every extractor and the
// closing of the tracked games' sessions (the games keep running).
#include <chrono>

#include "core/core.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace downloads {

inline constexpr std::chrono::seconds MAINTENANCE_TICK{1};
// How long an idle ticker sleeps at most before it looks again (whether the
// Core is still there, and at anything changed without a ring).
inline constexpr std::chrono::seconds MAINTENANCE_IDLE_RECHECK{30};

// Under the lock: whether a tick would find nothing to do.
bool maintenance_idle(const runtime::Core& core);

// One tick's work; `play` is the tracked games' clock. The preparations are
// settled under the lock, the notifications refreshed with it held only
// around their short steps. "Library busy." when the store is poisoned.
Status run_maintenance_pass(runtime::Store<runtime::Core>& store, const platform::Clock& clock,
                            const platform::Clock& play);

// The thread body: sleeps a tick (and, while idle, until a change), then runs
// a pass; ends when the Core lock is poisoned or the Core is gone.
void run_maintenance_ticker(runtime::WeakStore<runtime::Core> store);

}  // namespace downloads
