#pragma once
// runtime::state_version(): the one number that says the state the page is
// shown has changed. Every change of what a poll shows takes a new version
// (a document, a job's progress, a running game, a warning, a preparation,
// the launcher update's status), and a reply made from the state at version
// V is still the answer while the version is V. Nothing else is compared:
// a page that holds a state, the window's watch and the page's copy all
// ask "has it moved?".
//
// Versions are never given twice in the process and only grow; each new one
// rings version_moved(), so a thread that watches the page's view can sleep
// until it moves. The background threads whose work follows the documents
// sleep on state_changed() instead, which documents and starts ring: a small
// part that comes and goes (the scan flag of a progress pass) moves the
// version without waking them.
#include <atomic>
#include <cstdint>

#include "runtime/doorbell.hpp"

namespace runtime {

// Rung at every change of a document (runtime::Shared), and by whatever else
// a background thread that has nothing to do waits for (a game or a
// preparation starting).
inline Doorbell& state_changed() {
  static Doorbell bell;
  return bell;
}

// Rung at every new version.
inline Doorbell& version_moved() {
  static Doorbell bell;
  return bell;
}

// Rung, after the new version, when a part whose view follows the clock
// (the seconds of a running game or preparation) has reached its next whole
// second. Such a move is one alone, not part of a burst: a watch that lets
// a burst of moves settle before it looks looks at once.
inline Doorbell& seconds_moved() {
  static Doorbell bell;
  return bell;
}

namespace detail {
inline std::atomic<std::uint64_t>& last_state_version() {
  static std::atomic<std::uint64_t> last{0};
  return last;
}
}  // namespace detail

// The newest version given.
inline std::uint64_t state_version() {
  return detail::last_state_version().load(std::memory_order_acquire);
}

// A new version, for a change about to be made or just made under the lock
// of what changes. It rings version_moved() once taken.
inline std::uint64_t next_state_version() {
  const auto version = detail::last_state_version().fetch_add(1, std::memory_order_acq_rel) + 1;
  version_moved().ring();
  return version;
}

}  // namespace runtime
