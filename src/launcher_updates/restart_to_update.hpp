#pragma once
// Restart to update: refused while anything in the library is busy, then
// the staged update is re-verified and handed to the installer while the
// Core lock is held, so nothing can start between the test and the hand-over.
// Success is the new image; a returned hand-over leaves this one running.
#include <memory>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "launcher_updates/launcher_update_state.hpp"
#include "launcher_updates/updater.hpp"

namespace launcher_updates {

// The command body: run_restart_to_update on the blocking pool.
Status launcher_update_restart_body(commands::Application& app, commands::SharedCore store,
                                    std::shared_ptr<LauncherUpdates> updates);

Status run_restart_to_update(const UpdaterSource& app, const commands::SharedCore& store,
                             LauncherUpdates& updates);

// Called with the Core lock held.
Status restart_to_update(const UpdaterSource& app, LauncherUpdates& updates);

}  // namespace launcher_updates
