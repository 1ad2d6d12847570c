// The commands that fill and steer the download queue. Each holds the Core
// lock for its whole run (clear_downloads also while it deletes cache
// files), so the worker's next report sees exactly what the command left.
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/busy_guard.hpp"
#include "core/core.hpp"
#include "documents/unix_millis.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/job_progress.hpp"
#include "downloads/registration.hpp"
#include "downloads/update_candidates.hpp"
#include "runtime/store.hpp"

namespace downloads {

// The reply of queue_updates.
struct QueuedUpdates {
  std::uint64_t queued = 0;
  std::uint64_t skipped = 0;  // games the busy guard refused
};

}  // namespace downloads

// Gives the JSON layer the reply's field names; both counts are required.
template <>
struct json::Record<downloads::QueuedUpdates> {
  using Q = downloads::QueuedUpdates;
  static constexpr std::string_view name = "QueuedUpdates";
  static constexpr auto fields =
      std::make_tuple(json::required("queued", &Q::queued), json::required("skipped", &Q::skipped));
};

namespace {

using downloads::QueuedUpdates;

inline constexpr std::string_view CHECK_RELEASE_FIRST =
    "Check the developer's latest release first.";

// Going online is a user setting read from the Core; no connection is tested here.
bool online(const runtime::Core& core) {
  return !downloads::download_settings(core).offline;
}

// Queues one asset of the release already cached for the game. The idle check comes first, so a
// busy game is reported as busy even when the launcher is offline.
Result<std::string> queue_install(const commands::SharedCore& store, const std::string& game_id,
                                  std::uint64_t asset_id) {
  auto core = TRY(store->lock());
  TRY(core::ensure_game_idle(*core, game_id));
  if (!online(*core)) return fail(std::string(downloads::ENABLE_ONLINE_FIRST));
  // Only the cached release is looked up and nothing is fetched here; without an entry the user
  // has to check for releases first.
  const auto cached = core->releases.releases.find(game_id);
  if (cached == core->releases.releases.end()) return fail(std::string(CHECK_RELEASE_FIRST));
  // enqueue_download takes the release by value, so the cached entry stays intact for later
  // commands.
  return downloads::enqueue_download(core->downloads, cached->second, asset_id,
                                     documents::now_unix_millis());
}

// Queues an update for each library entry that has a candidate. Entries without one appear in
// neither count.
Result<QueuedUpdates> queue_updates(const commands::SharedCore& store) {
  auto core = TRY(store->lock());
  if (!online(*core)) return fail(std::string(downloads::ENABLE_ONLINE_FIRST));
  std::vector<downloads::UpdateCandidate> candidates;
  for (const auto& [game_id, entry] : core->library.entries)
    if (auto candidate = downloads::find_update_candidate(core->releases, entry))
      candidates.push_back(std::move(*candidate));
  QueuedUpdates counts;
  for (auto& candidate : candidates) {
    // The guard is asked again for each candidate. Its download check refuses a game with an
    // unfinished job, so such a game is skipped here; otherwise enqueue_download would refuse it
    // and the TRY below would end the whole command.
    if (!core::ensure_game_idle(*core, candidate.game_id)) {
      ++counts.skipped;
      continue;
    }
    // Each job is saved on its own. An error ends the command with that error in place of the
    // counts, and the jobs queued before it stay queued.
    TRY(downloads::enqueue_download(core->downloads, std::move(candidate.release),
                                    candidate.asset_id, documents::now_unix_millis()));
    ++counts.queued;
  }
  return counts;
}

Status control_download(const commands::SharedCore& store, const std::string& id,
                        const std::string& action) {
  auto core = TRY(store->lock());
  // The online state is passed on instead of being checked here, because pausing and cancelling
  // must also work offline; control_job refuses only a resume.
  return downloads::control_job(core->downloads, id, action, online(*core));
}

Result<std::uint64_t> control_downloads(const commands::SharedCore& store,
                                        const std::string& action) {
  auto core = TRY(store->lock());
  // Only resuming needs the network. Any other text goes through, and control_all_downloads
  // accepts "pause_all" and refuses unknown actions.
  if (action == "resume_all" && !online(*core))
    return fail(std::string(downloads::ENABLE_ONLINE_FIRST));
  return downloads::control_all_downloads(core->downloads, action);
}

Status prioritize_download(const commands::SharedCore& store, const std::string& id) {
  auto core = TRY(store->lock());
  return downloads::prioritize_job(core->downloads, id);
}

Status clear_downloads(const commands::SharedCore& store) {
  auto core = TRY(store->lock());
  // The data folder is handed over because clearing also deletes the cache files of the removed
  // jobs.
  return downloads::clear_finished_downloads(core->downloads, core->data_folder);
}

}  // namespace

namespace downloads {

// Binds each command name to its function. The parameter list follows the order of the function's
// arguments, and the quoted names are the keys the caller must send, so renaming one breaks its
// callers.
void register_download_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "queue_install",
      commands::params(commands::store, commands::text("gameId"), commands::u64("assetId")),
      &queue_install));
  registry.add<commands::Commands>(
      commands::sync_command("queue_updates", commands::params(commands::store), &queue_updates));
  registry.add<commands::Commands>(commands::sync_command(
      "control_download",
      commands::params(commands::store, commands::text("id"), commands::text("action")),
      &control_download));
  registry.add<commands::Commands>(commands::sync_command(
      "control_downloads", commands::params(commands::store, commands::text("action")),
      &control_downloads));
  registry.add<commands::Commands>(commands::sync_command(
      "prioritize_download", commands::params(commands::store, commands::text("id")),
      &prioritize_download));
  registry.add<commands::Commands>(commands::sync_command(
      "clear_downloads", commands::params(commands::store), &clear_downloads));
}

}  // namespace downloads
