/*
 * Checks a discovery record against fixed limits and against a catalogue reached through three
 * callbacks. Sizes are tested first, so the later loops run over lists of bounded length. The
 * callbacks must be set: calling an empty std::function throws std::bad_function_call.
 */
#include "preferences/discovery.hpp"

#include <set>

#include "documents/clock_tolerance.hpp"
#include "text/game_id.hpp"

namespace preferences {
namespace {

bool known_unique_projects(const std::vector<std::string>& ids,
                           const DiscoveryCatalogue& catalogue) {
  std::set<std::string_view> seen;
  for (const auto& id : ids) {
    if (!text::is_well_formed_game_id(id) || !seen.insert(id).second || !catalogue.has_project(id))
      return false;
  }
  return true;
}

}  // namespace

Status validate_discovery(const Discovery& d, const DiscoveryCatalogue& catalogue,
                          std::uint64_t now) {
  bool limits = d.queue.size() <= DISCOVERY_BATCH_SIZE && d.cursor <= d.queue.size() &&
                d.visited.size() <= MAX_DISCOVERY_VISITED && d.batch <= MAX_DISCOVERY_BATCH &&
                documents::within_clock_tolerance(d.started_at, now) &&
                d.excluded_genres.size() <= MAX_EXCLUDED_GENRES &&
                (d.platform.empty() || catalogue.has_original(d.platform));
  // The flag is tested before the lookup, so the catalogue is not asked again once a limit or a
  // genre has failed.
  for (const auto& genre : d.excluded_genres)
    if (limits && !catalogue.has_genre(genre)) limits = false;
  if (!limits) return fail("Invalid discovery preferences.");
  // Two separate calls, each with its own set: an id may stand in both lists, as it does once a
  // queued game has been visited, but not twice in one.
  if (!known_unique_projects(d.queue, catalogue) || !known_unique_projects(d.visited, catalogue))
    return fail("Discovery contains an unknown or repeated project.");
  std::set<std::string_view> genres;
  for (const auto& genre : d.excluded_genres)
    if (!genres.insert(genre).second) return fail("Discovery genres must be unique.");
  return {};
}

}  // namespace preferences
