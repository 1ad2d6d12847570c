/*
 * Runs the release checks as repeated steps of fetch, lock and store. The Core lock is not held
 * during a request, so settings and library can change between two games; both loops therefore
 * read the offline setting again before each game. In the loops a failed fetch becomes a line in
 * the summary and the next game follows, while a failed lock or save ends the whole check with an
 * error.
 */
#include "releases/release_checks.hpp"

#include <map>
#include <variant>

#include "catalogue/catalogue.hpp"
#include "catalogue/installer_registry.hpp"
#include "core/core.hpp"
#include "releases/bundled_repository.hpp"
#include "releases/release_cache.hpp"
#include "releases/release_client.hpp"
#include "releases/release_validation.hpp"

namespace releases {

Result<catalogue::ReleaseInfo> check_release_blocking(const commands::SharedCore& store,
                                                      const std::string& game_id) {
  auto release = TRY(fetch_latest_release(game_id));
  auto core = TRY(store->lock());
  // Stores a copy, because the same record is also the reply.
  TRY(store_release_info(core->releases, release));
  return release;
}

Result<releases::ReleaseCheckSummary> check_followed_releases_blocking(
    const commands::SharedCore& store, const std::vector<std::string>& ids) {
  releases::ReleaseCheckSummary summary;
  for (const auto& id : ids) {
    {
      auto core = TRY(store->lock());
      if (core->preferences.document->settings.offline) {
        summary.errors.push_back("Stopped: offline mode was enabled.");
        return summary;
      }
    }
    auto release = fetch_latest_release(id);
    if (!release) {
      summary.errors.push_back(id + ": " + release.error());
      continue;
    }
    // Held until the end of this pass, so the next fetch runs unlocked. Records saved in earlier
    // passes stay saved if a later one fails.
    auto core = TRY(store->lock());
    TRY(store_release_info(core->releases, std::move(*release)));
    ++summary.checked;
  }
  return summary;
}

Result<releases::ReleaseCheckSummary> check_all_updates_blocking(
    const commands::SharedCore& store) {
  releases::ReleaseCheckSummary summary;
  std::vector<std::string> ids;
  {
    auto core = TRY(store->lock());
    for (const auto& [id, entry] : core->library.entries)
      if (entry.managed) ids.push_back(id);
  }
  // Games built from one repository on one channel share a single request.
  std::map<std::string, Result<catalogue::ReleaseInfo>> fetched;
  for (const auto& id : ids) {
    {
      auto core = TRY(store->lock());
      if (core->preferences.document->settings.offline) return summary;
    }
    auto repository = TRY(parse_bundled_repository(id));
    const catalogue::Support* support = catalogue::find_installer_support(id);
    const std::string channel = support && support->recipe ? support->recipe->channel : "stable";
    const std::string key = repository + ":" + channel;
    auto it = fetched.find(key);
    // Failures are kept in the map as well, so a second game with the same key reports the same
    // error without another request.
    if (it == fetched.end()) it = fetched.emplace(key, fetch_latest_release(id)).first;

    if (it->second) {
      catalogue::ReleaseInfo copy = *it->second;
      // The shared record names the game that caused the fetch. Without this line
      // store_release_info would file it under that game again.
      copy.game_id = id;
      auto core = TRY(store->lock());
      const auto& entries = core->library.entries;
      // Looked up anew, since the game may have left the library after the ids were collected. It
      // is then stored and counted as checked, but not as available.
      if (auto entry = entries.find(id);
          entry != entries.end() && release_has_update(entry->second, copy))
        ++summary.available;
      TRY(store_release_info(core->releases, std::move(copy)));
      ++summary.checked;
    } else {
      auto game = TRY(catalogue::find_catalogue_project(id));
      summary.errors.push_back(game.title + ": " + it->second.error());
    }
  }
  return summary;
}

}  // namespace releases
