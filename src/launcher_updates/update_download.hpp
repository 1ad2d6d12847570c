#pragma once
// The package download of an accepted offer: into memory (at most 64 MiB),
// stopped within one chunk by a settings save, offline mode or a poisoned
// Core, verified, and only then staged: package.exe, staged.json, "ready".
#include <cstdint>

#include "launcher_updates/launcher_update_state.hpp"
#include "launcher_updates/release_manifest.hpp"
#include "launcher_updates/updater.hpp"
#include "runtime/result.hpp"

namespace launcher_updates {

Status download_launcher_update(const Updater& updater, const FeedUpdate& update,
                                LauncherUpdates& updates, std::uint64_t generation);

}  // namespace launcher_updates
