#pragma once
// Commands that fail where a command's own code never does, for the tests
// that every page request is answered exactly once and that a command which
// throws leaves the Core usable. Registered by the tests that use them, from
// their own set-up.
#include <string_view>

namespace test_support {

inline constexpr std::string_view SAVED_EDIT = "test_saved_edit";
inline constexpr std::string_view SAVED_EDIT_ASYNC = "test_saved_edit_async";
inline constexpr std::string_view THROWS_HOLDING_CORE = "test_throws_holding_core";
inline constexpr std::string_view THROWS_HOLDING_CORE_ASYNC = "test_throws_holding_core_async";
inline constexpr std::string_view THROWS_AFTER_SAVE = "test_throws_after_save";

// Adds them to the process registry, once however often it is called:
// - SAVED_EDIT {gameId, notes, failAfter} (synchronous) and SAVED_EDIT_ASYNC
//   (a task): save `notes` as the game's notes through the preferences'
//   own save and answer true. With `failAfter`, the first allocation on the
//   thread after the body (the work that follows every command) fails.
// - THROWS_HOLDING_CORE and THROWS_HOLDING_CORE_ASYNC {}: change the
//   preferences, the download jobs, the warning, a running game, the
//   community session and the sync backoff under one Core lock, then throw
//   before letting it go.
// - THROWS_AFTER_SAVE {gameId, notes}: under one Core lock, save `notes` as
//   the game's notes through the preferences' own save, change the warning,
//   then throw before letting the lock go.
void register_faulty_commands();

}  // namespace test_support
