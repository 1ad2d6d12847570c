// The page's release-check commands: a short lock to refuse in offline mode
// and collect what the check needs, then the network work on the blocking pool.
#include <string>
#include <vector>

#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "releases/registration.hpp"
#include "releases/release_checks.hpp"

namespace releases {
namespace {

// Fails with `offline_text` when online features are off.
Status refuse_offline(const commands::SharedCore& store, const char* offline_text) {
  // The lock ends when this function returns, so the caller starts its network work without it.
  auto core = TRY(store->lock());
  if (core->preferences.document->settings.offline) return fail(offline_text);
  return {};
}

// The offline setting is read once, here. check_release_blocking does not read it again, so going
// offline later does not stop a check that has already been handed over.
Result<catalogue::ReleaseInfo> check_release(commands::SharedCore store, std::string game_id) {
  TRY(refuse_offline(store, "Enable online features in Settings to contact GitHub."));
  return commands::run_blocking<catalogue::ReleaseInfo>(
      [store, game_id] { return check_release_blocking(store, game_id); },
      "Release check stopped unexpectedly.");
}

Result<releases::ReleaseCheckSummary> check_followed_releases(commands::SharedCore store) {
  std::vector<std::string> ids;
  {
    // One lock covers both the setting and the followed ids, so the two come from the same state
    // of the preferences.
    auto core = TRY(store->lock());
    if (core->preferences.document->settings.offline)
      return fail("Enable online features to check followed projects.");
    // No followed game is not an error: the task then loops over nothing and replies with zero
    // counts.
    for (const auto& [id, prefs] : core->preferences.document->games)
      if (prefs.followed) ids.push_back(id);
  }
  return commands::run_blocking<releases::ReleaseCheckSummary>(
      [store, ids] { return check_followed_releases_blocking(store, ids); },
      "Followed release check stopped unexpectedly.");
}

// Passes no ids along. check_all_updates_blocking collects them from the library when it runs, so
// the list shows the library at that moment, not at the time of the command.
Result<releases::ReleaseCheckSummary> check_all_updates(commands::SharedCore store) {
  TRY(refuse_offline(store, "Enable online features to check GitHub releases."));
  return commands::run_blocking<releases::ReleaseCheckSummary>(
      [store] { return check_all_updates_blocking(store); },
      "Library update check stopped unexpectedly.");
}

}  // namespace

void register_release_check_commands(runtime::Registry& registry) {
  // The params follow the order of the function's own: the store first, then the page's gameId.
  registry.add<commands::Commands>(commands::async_command(
      "check_release", commands::params(commands::store, commands::text("gameId")),
      &check_release));
  registry.add<commands::Commands>(commands::async_command(
      "check_followed_releases", commands::params(commands::store), &check_followed_releases));
  registry.add<commands::Commands>(commands::async_command(
      "check_all_updates", commands::params(commands::store), &check_all_updates));
}

}  // namespace releases
