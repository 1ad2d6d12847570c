#pragma once
// A test's wait for a state of the Core that another thread brings about:
// judged under the lock, and judged again each time the state version
// moves (every change of a Core part moves it), never on a timer.
#include <chrono>
#include <utility>

#include "core/core.hpp"
#include "runtime/state_version.hpp"
#include "runtime/store.hpp"
#include "support/hang_guard.hpp"

namespace test_support {

// True once `holds(core)`; false when the store is poisoned or the hang
// guard runs out first.
template <class Holds>
bool wait_for_core(const runtime::SharedStore<runtime::Core>& store, Holds holds) {
  const auto deadline = hang_deadline();
  while (true) {
    const auto seen = runtime::version_moved().rings();
    {
      auto core = store->lock();
      if (!core) return false;
      if (holds(std::as_const(**core))) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds(0)) return false;
    (void)runtime::version_moved().wait_after(seen, left);
  }
}

// Until no removal of copies the library keeps no more runs.
inline bool wait_for_removals(const runtime::SharedStore<runtime::Core>& store) {
  return wait_for_core(store, [](const runtime::Core& core) { return core.removals.empty(); });
}

}  // namespace test_support
