// The page's release-check commands: a short lock to refuse in offline mode
// and collect what the check needs, then the network work on the blocking pool.
#include <string>
#include <vector>

#include "app/command_registry.hpp"
#include "app/command_tasks.hpp"
#include "app/core_state.hpp"
#include "releases/release_checks.hpp"
#include "runtime/core.hpp"

namespace releases {
namespace {

// Fails with `offline_text` when online features are off.
Status refuse_offline(const app::SharedCore& store, const char* offline_text) {
  auto core = store->lock();
  if (!core) return fail(core.error());
  if ((*core)->preferences.document.settings.offline) return fail(offline_text);
  return {};
}

Result<ReleaseInfo> check_release(app::SharedCore store, std::string game_id) {
  if (auto ok = refuse_offline(store, "Enable online features in Settings to contact GitHub."); !ok)
    return fail(ok.error());
  return app::run_blocking<ReleaseInfo>(
      [store, game_id] { return check_release_blocking(store, game_id); },
      "Release check stopped unexpectedly.");
}

Result<app::ReleaseCheckSummary> check_followed_releases(app::SharedCore store) {
  std::vector<std::string> ids;
  {
    auto core = store->lock();
    if (!core) return fail(core.error());
    if ((*core)->preferences.document.settings.offline)
      return fail("Enable online features to check followed projects.");
    for (const auto& [id, prefs] : (*core)->preferences.document.games)
      if (prefs.followed) ids.push_back(id);
  }
  return app::run_blocking<app::ReleaseCheckSummary>(
      [store, ids] { return check_followed_releases_blocking(store, ids); },
      "Followed release check stopped unexpectedly.");
}

Result<app::ReleaseCheckSummary> check_all_updates(app::SharedCore store) {
  if (auto ok = refuse_offline(store, "Enable online features to check GitHub releases."); !ok)
    return fail(ok.error());
  return app::run_blocking<app::ReleaseCheckSummary>(
      [store] { return check_all_updates_blocking(store); },
      "Library update check stopped unexpectedly.");
}

const app::CommandRegistration check_release_command{app::async_command(
    "check_release", app::params(app::store, app::text("gameId")), &check_release)};
const app::CommandRegistration check_followed_command{
    app::async_command("check_followed_releases", app::params(app::store), &check_followed_releases)};
const app::CommandRegistration check_all_command{
    app::async_command("check_all_updates", app::params(app::store), &check_all_updates)};

}  // namespace
}  // namespace releases
