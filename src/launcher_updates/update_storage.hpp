#pragma once
// The update folder `launcher-updates-v1`: settings.json, staged.json,
// package.exe and their ".pending" forms. Every path is tested before it is
// read, written or removed (no links, no folders in a file's place; what
// stands there is named in the failure), and every write goes through a new
// ".pending" file that is flushed and then moved over its target, so a
// failed write never touches the old file. The ".pending" names are the
// storage's own: what stands at one is cleared before it is written or
// removed, and only a folder that holds anything stays, named.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "launcher_updates/launcher_update_state.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace launcher_updates {

Status check_update_storage_entry(const std::filesystem::path& path,
                                  const platform::FileSystem& fs = platform::local_file_system());

Status write_update_storage_file(const std::filesystem::path& folder, std::string_view name,
                                 std::string_view bytes,
                                 platform::FileSystem& fs = platform::local_file_system());

// staged.json, package.exe and both ".pending" files, skipping missing ones;
// settings.json stays.
Status remove_staged_update_files(const std::filesystem::path& folder,
                                  platform::FileSystem& fs = platform::local_file_system());

// Start-up: takes away the ".pending" files that a write killed part-way
// left (a package download's can be tens of megabytes). A file, a link
// (itself), a FIFO or an empty folder goes; a folder that holds anything
// stays, for the next write of that name to name. Nothing is looked at below
// a folder that is missing, a link or no folder. The names removed.
std::vector<std::filesystem::path> remove_leftover_pending_files(
    const std::filesystem::path& folder, platform::FileSystem& fs = platform::local_file_system());

// Never fails and creates nothing: an unusable settings.json means
// automatic checks are on. Called once at start, it first takes away the
// pending files that killed writes left.
std::shared_ptr<LauncherUpdates> create_launcher_updates(
    const std::filesystem::path& folder, std::string_view version, BlockerProbe probe,
    platform::FileSystem& fs = platform::local_file_system());

// Writes settings.json under the status lock; only after the write has
// succeeded does `automatic` change and the settings generation move on.
Status save_launcher_update_options(LauncherUpdates& updates, bool automatic,
                                    platform::FileSystem& fs = platform::local_file_system());

}  // namespace launcher_updates
