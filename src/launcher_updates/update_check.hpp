#pragma once
// One update check: recover a staged update, or (when allowed) ask the
// feed, check the offered package against the package rule, and download
// and stage it. Every outcome goes into the status record; nothing is
// returned to whoever started it.
#include <memory>
#include <optional>
#include <string_view>

#include "launcher_updates/launcher_update_state.hpp"
#include "launcher_updates/staged_update.hpp"

namespace launcher_updates {

inline constexpr std::string_view UPDATE_RECOVERY_INTERRUPTED = "Update recovery was interrupted.";
inline constexpr std::string_view CANNOT_CHECK_RELEASES =
    "Could not check tester releases. Your current app is unchanged. Try again when connected.";
inline constexpr std::string_view UPDATE_DOWNLOAD_INTERRUPTED =
    "The update download was interrupted.";

// An automatic check ends at once, changing nothing, while another check or
// the restart holds the busy flag. A `manual` check waits for the flag and
// then runs, unless one the user asked for already waits or runs; it may
// contact the feed even with automatic checks off. A check that throws ends
// failed: "The update download was interrupted." once it downloads, before
// that "Could not check tester releases. …".
void run_launcher_update_check(UpdaterSource app, std::shared_ptr<LauncherUpdates> updates,
                               bool manual);

Status check_and_download_launcher_update(const UpdaterSource& app,
                                          const std::shared_ptr<LauncherUpdates>& updates,
                                          bool allowed);

// load_staged_update on the blocking pool.
Result<std::optional<StagedUpdate>> recover_staged_update(
    const UpdaterSource& app, const std::shared_ptr<LauncherUpdates>& updates);

}  // namespace launcher_updates
