#include "launcher_updates/restart_to_update.hpp"

#include "commands/command_tasks.hpp"
#include "core/core.hpp"
#include "launcher_updates/restart_blockers.hpp"
#include "launcher_updates/staged_update.hpp"

namespace launcher_updates {

Status launcher_update_restart_body(commands::Application& app, commands::SharedCore store,
                                    std::shared_ptr<LauncherUpdates> updates) {
  return TRY(commands::run_blocking<Status>(
      [source = updater_source(app), store, updates]() -> Result<Status> {
        return Result<Status>(std::in_place, run_restart_to_update(source, store, *updates));
      },
      "Restart to update was interrupted."));
}

Status run_restart_to_update(const UpdaterSource& app, const commands::SharedCore& store,
                             LauncherUpdates& updates) {
  auto core = TRY(store->lock());
  // Offline mode does not block a restart.
  if (auto blockers = find_restart_blocker(*core); blockers.blocker)
    return fail(std::move(*blockers.blocker));
  // The hand-over runs under the Core lock on purpose: no game, preparation
  // or download can begin between the blocker test and the exec. On success
  // nothing returns here and no destructor runs; the documents are already
  // saved atomically, so skipping the exit work loses nothing.
  return restart_to_update(app, updates);
}

Status restart_to_update(const UpdaterSource& app, LauncherUpdates& updates) {
  auto busy = BusyFlag::take(updates);
  if (!busy) return fail("Wait for the updater to finish checking or downloading.");
  auto staged = TRY(load_staged_update(updates.folder, app));
  if (!staged) return fail("No downloaded update is ready. Check for updates first.");

  mark_update_installing(updates);
  auto updater = Updater::build(app, updates.http.feed_request);
  // A hand-over that works becomes the new image and never returns; an
  // installer that reports success without it leaves "installing" standing.
  if (updater && updater->verify(staged->package, staged->update) &&
      updater->install(staged->package, staged->update))
    return {};
  mark_update_not_installed(updates);
  return fail(
      "Could not start the update installer. Your current app is unchanged. Try restarting to "
      "update again.");
}

}  // namespace launcher_updates
