#pragma once
// Helpers that the command bodies (and services elsewhere) share: the
// "Library busy." rule of the Core lock, the check of a short text the user
// typed, and the wall clock in milliseconds.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace app {

// The failure of every command that finds the Core lock poisoned.
inline std::unexpected<std::string> library_busy_error() {
  return fail(std::string(runtime::LIBRARY_BUSY));
}

// The held lock, or "Library busy." when the attempt found the store
// poisoned (the lock is released before the failure is returned).
template <class T>
Result<runtime::StoreGuard<T>> guard_or_library_busy(runtime::LockAttempt<T> attempt) {
  return runtime::guard_or_busy(std::move(attempt));
}

// At most `limit` characters (Unicode scalar values, counted before
// trimming), none of them a control character other than tab and line feed
// (U+0000..U+001F and U+007F..U+009F); returns the text without leading and
// trailing Unicode White_Space, possibly empty. Fails with "Use text up to
// <limit> characters, without control characters." (also for text that is
// not valid UTF-8).
Result<std::string> validate_user_text(std::string_view text, std::uint64_t limit);

// Milliseconds since the Unix epoch, rounded down; 0 before 1970.
std::uint64_t now_unix_millis(const platform::Clock& clock = platform::system_clock());

}  // namespace app
