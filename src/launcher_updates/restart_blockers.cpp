/*
 * Reads the core to tell what stands in the way of a restart, and wraps that reading in a callable
 * probe. The probe takes the lock for each call, so code already holding it uses
 * find_restart_blocker directly.
 */
#include "launcher_updates/restart_blockers.hpp"

#include "core/core.hpp"
#include "core/download_status.hpp"
#include "core/offline_mode.hpp"

namespace launcher_updates {

RestartBlockers find_restart_blocker(const runtime::Core& core) {
  RestartBlockers found;
  found.offline = core::offline_mode(core);
  // The first match wins: with a game and a download both active, only the game is named.
  if (!core.running_games.empty())
    found.blocker = "Close tracked games before restarting to update.";
  else if (!core.running_preparations.empty())
    found.blocker = "Finish or cancel original-data preparation before restarting.";
  else if (core::any_download_in_progress(core))
    found.blocker = "Pause or finish game downloads and installs before restarting.";
  return found;
}

BlockerProbe probe_restart_blockers(commands::SharedCore store) {
  return [store = std::move(store)]() -> Result<RestartBlockers> {
    auto core = TRY(store->lock());
    return find_restart_blocker(*core);
  };
}

}  // namespace launcher_updates
