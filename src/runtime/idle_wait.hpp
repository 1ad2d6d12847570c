#pragma once
// For the background threads that look at a value on a timer: while a look
// would find nothing to do, they sleep until a Shared value changes instead.
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "runtime/shared.hpp"
#include "runtime/store.hpp"

namespace runtime {

// Returns at once while `idle(value)`, judged under the lock, is false;
// while it holds, sleeps until state_changed() rings after that judgement
// (or `recheck` has passed) and judges again. True when there is something
// to do; false when the value is gone or its lock poisoned.
template <class T, class Idle>
bool wait_while_idle(const WeakStore<T>& weak, Idle idle, std::chrono::milliseconds recheck) {
  const Doorbell& changed = state_changed();
  while (true) {
    std::optional<std::uint64_t> seen;
    {
      // Held only for the look, so a value the program has let go of ends
      // the wait instead of living on.
      auto store = weak.lock();
      if (!store) return false;
      auto judged = store->with_lock([&](T& value) -> std::optional<std::uint64_t> {
        if (!idle(std::as_const(value))) return std::nullopt;
        return changed.rings();
      });
      if (!judged) return false;
      seen = *judged;
    }
    if (!seen) return true;
    (void)changed.wait_after(*seen, recheck);
  }
}

}  // namespace runtime
