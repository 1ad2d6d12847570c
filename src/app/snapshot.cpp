#include "app/snapshot.hpp"

#include "downloads/preparation_status.hpp"
#include "library/notifications_loading.hpp"
#include "library/running_games.hpp"
#include "runtime/unix_millis.hpp"

namespace app {

StateDocument copy_state_document(const runtime::Core& core, bool include_releases,
                                  std::chrono::steady_clock::time_point now) {
  StateDocument state;
  state.notifications = core.notifications.history;
  state.notification_warning = core.notifications.warning;
  state.automatic_progress = progress::snapshot_automatic_progress(core.automatic_progress);
  state.entries.reserve(core.library.entries.size());
  for (const auto& [game_id, entry] : core.library.entries)
    state.entries.push_back(library::to_entry_view(entry));
  state.preferences = core.preferences.document;
  state.running = library::list_running_games(core.running_games, now);
  state.downloads = core.downloads.jobs;
  if (include_releases) state.releases = core.releases.releases;
  state.warning = core.warning;
  state.storage = core.data_folder;
  state.preparations =
      downloads::describe_preparations(core.finished_preparations, core.running_preparations, now);
  return state;
}

Result<std::string> snapshot(runtime::Store<runtime::Core>& store,
                             std::optional<bool> include_releases, const platform::Clock& clock) {
  StateDocument state;
  {
    auto core = TRY(store.lock());
    (void)library::refresh_notifications(*core, runtime::now_unix_millis(clock));
    state = copy_state_document(*core, include_releases.value_or(true), clock.monotonic_now());
  }
  // Outside the lock: a large reply never holds up commands or the
  // background threads.
  return json::write_text(state, json::Form::compact);
}

}  // namespace app
