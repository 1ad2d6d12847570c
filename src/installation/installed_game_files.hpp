#pragma once
// The checks and the removal the page asks for on one library game's files:
// verification of the current version (or of a custom game's executable)
// and the uninstall of every kept version. Both hold the Core lock for their
// whole run, hashing included: with the busy guard checked under the same
// hold, no launch, preparation or download of the game can start meanwhile.
#include <functional>
#include <string>
#include <string_view>

#include "core/core.hpp"
#include "installation/installed_files.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace library {

// The one path a custom game's report names.
inline constexpr std::string_view SELECTED_EXECUTABLE = "Selected executable";

// Locks the Core and verifies the game's current files.
Result<downloads::VerificationReport> verify_game_blocking(
    const runtime::SharedStore<runtime::Core>& store, std::string_view game_id);

// The command's body: runs `work` (verify_game_blocking) on the blocking
// pool and waits for it; work that ends without a result gives
// "Verification stopped unexpectedly.".
using VerifyWork = std::function<Result<downloads::VerificationReport>(
    const runtime::SharedStore<runtime::Core>&, std::string_view)>;
Result<downloads::VerificationReport> verify_game_body(
    const runtime::SharedStore<runtime::Core>& store, std::string game_id,
    const VerifyWork& work = verify_game_blocking);

// Removes the unchanged engine files of every kept version, then the entry;
// the summary text of the counts.
Result<std::string> uninstall_game_files(const runtime::SharedStore<runtime::Core>& store,
                                         std::string_view game_id);

}  // namespace library
