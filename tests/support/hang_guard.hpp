#pragma once
// The bound of a test's wait for a state that another thread or a child
// process brings about. A test waits for the state, never for a time: this
// only ends a run whose state never comes, and stays far above what a
// loaded two-core machine needs.
#include <chrono>

namespace test_support {

inline constexpr std::chrono::seconds HANG_GUARD{120};

// The moment a wait that starts now gives up.
inline std::chrono::steady_clock::time_point hang_deadline() {
  return std::chrono::steady_clock::now() + HANG_GUARD;
}

}  // namespace test_support
