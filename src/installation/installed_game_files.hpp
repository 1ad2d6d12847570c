#pragma once
// The checks and the removal the page asks for on one library game's files:
// verification of the current version (or of a custom game's executable)
// and the uninstall of every kept version. Each takes the Core lock only to
// copy what it works on and to record the result; the hashing and deleting
// run without it, while the game's file work in the Core makes the busy
// guard refuse every launch, preparation, download or change of that game.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/core.hpp"
#include "installation/installed_files.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace installation {

// The one path a custom game's report names.
inline constexpr std::string_view SELECTED_EXECUTABLE = "Selected executable";

// Verifies the game's current files.
Result<installation::VerificationReport> verify_game_blocking(
    const runtime::SharedStore<runtime::Core>& store, std::string_view game_id);

// The command's body: runs `work` (verify_game_blocking) on the blocking
// pool and waits for it; work that ends without a result gives
// "Verification stopped unexpectedly.".
using VerifyWork = std::function<Result<installation::VerificationReport>(
    const runtime::SharedStore<runtime::Core>&, std::string_view)>;
Result<installation::VerificationReport> verify_game_body(
    const runtime::SharedStore<runtime::Core>& store, std::string game_id,
    const VerifyWork& work = verify_game_blocking);

// How the uninstall removes one version's engine files (remove_engine_files).
using EngineFileRemoval = std::function<Result<installation::RemovalCounts>(
    const library::InstalledVersion&, const std::filesystem::path&,
    installation::ExecutableRemoval)>;

// Removes the unchanged engine files of every kept version and of every
// unkept copy's folder, then the folders left empty and the entry; the summary text of the
// counts, and where each folder stays that is not of the game's own folder (it is left as it
// is, whether the record names it as a version or as a copy). Every folder is checked before
// the first file goes: one that fails fails the uninstall with nothing touched. The entry is marked
// (and saved) before the first file goes and stays marked when the run stops part-way, so it never
// claims an installation that is no longer whole; a later call on a marked entry finishes the
// uninstall.
Result<std::string> uninstall_game_files(
    const runtime::SharedStore<runtime::Core>& store, std::string_view game_id,
    const EngineFileRemoval& remove = EngineFileRemoval(&installation::remove_engine_files));

}  // namespace installation
