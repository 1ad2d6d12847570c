#include "launcher_updates/restart_blockers.hpp"

#include <algorithm>

#include "core/core.hpp"

namespace launcher_updates {

RestartBlockers find_restart_blocker(const runtime::Core& core) {
  RestartBlockers found;
  found.offline = core.preferences.document->settings.offline;
  // The queue's own status words, through the Core's header.
  const auto active = [](const downloads::Job& job) {
    return downloads::is_in_progress_status(job.status);
  };
  if (!core.running_games.empty())
    found.blocker = "Close tracked games before restarting to update.";
  else if (!core.running_preparations.empty())
    found.blocker = "Finish or cancel original-data preparation before restarting.";
  else if (std::any_of(core.downloads.jobs.begin(), core.downloads.jobs.end(), active))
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
