/*
 * Keeps two parts of the document in step: the wishlist flag in each game's record and the list of
 * ids that gives the order. The list may hold ids whose flag is off and lack ids whose flag is on,
 * so the helpers filter or complete it instead of using it as stored. The edits prepare flag, time
 * and order in a private copy and hand it over in a single save, so rejected input leaves the
 * state untouched.
 */
#include "preferences/game_preference_edits.hpp"

#include <algorithm>
#include <set>

#include "documents/clock_tolerance.hpp"
#include "preferences/preferences_validation.hpp"
#include "preferences/tags.hpp"
#include "text/game_id.hpp"
#include "text/user_text.hpp"

namespace preferences {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A game without a record counts as not wishlisted.
bool is_wishlisted(const PreferencesDocument& doc, std::string_view game_id) {
  auto found = doc.games.find(std::string(game_id));
  return found != doc.games.end() && found->second.wishlist;
}

}  // namespace

std::vector<std::string> wishlisted_in_order(const PreferencesDocument& doc) {
  std::vector<std::string> ordered;
  for (const auto& id : doc.wishlist_order)
    if (is_wishlisted(doc, id)) ordered.push_back(id);
  return ordered;
}

std::vector<std::string> effective_wishlist_order(const PreferencesDocument& doc) {
  auto order = wishlisted_in_order(doc);
  // Holds copies of the ids, not views, because the loop below appends to `order` and may move its
  // strings. With a stored order of c, a and the flag set on a, b and c, the result is c, a, b.
  const std::set<std::string> listed(order.begin(), order.end());
  for (const auto& [id, prefs] : doc.games)
    if (prefs.wishlist && !listed.contains(id)) order.push_back(id);
  return order;
}

Status update_game_preferences(PreferencesState& state, std::string_view game_id,
                               GamePreferences value, std::uint64_t now,
                               const json::Value& registry) {
  if (!text::is_well_formed_game_id(game_id)) return fail("Unknown game identifier.");
  value.notes = TRY(text::validate_user_text(value.notes, NOTES_LIMIT));
  value.tags = TRY(normalize_tags(value.tags));
  if (!is_backlog_state(value.backlog)) return fail("Choose a known backlog state.");
  // std::unique drops only neighbouring repeats, so the sort has to come first.
  std::sort(value.collections.begin(), value.collections.end());
  value.collections.erase(std::unique(value.collections.begin(), value.collections.end()),
                          value.collections.end());
  const auto& collections = state.document->collections;
  for (const auto& id : value.collections)
    if (std::none_of(collections.begin(), collections.end(),
                     [&](const Collection& c) { return c.id == id; }))
      return fail("Choose an existing collection.");
  if (value.cover && is_invalid_cover_name(*value.cover))
    return fail("Invalid local cover identifier.");

  PreferencesDocument copy = clone_preferences_document(state);
  const std::string id(game_id);
  auto stored = copy.games.find(id);
  // Taken before the record is replaced, as the earlier flag decides whether the earlier time is
  // kept.
  const GamePreferences current =
      stored == copy.games.end() ? GamePreferences{} : clone_game_preferences(stored->second);
  if (value.wishlist) {
    value.wishlist_added_at = current.wishlist ? current.wishlist_added_at : now;
    if (!contains(copy.wishlist_order, id)) copy.wishlist_order.push_back(id);
  } else {
    value.wishlist_added_at = 0;
    std::erase(copy.wishlist_order, id);
  }
  copy.games[id] = std::move(value);
  return save_preferences_document(state, std::move(copy), now, registry);
}

Status set_wishlist_rank(PreferencesState& state, std::string_view game_id, std::uint64_t rank,
                         std::uint64_t now, const json::Value& registry) {
  PreferencesDocument copy = clone_preferences_document(state);
  auto order = effective_wishlist_order(copy);
  auto found = std::find(order.begin(), order.end(), game_id);
  // An empty wishlist fails here for every rank, and `found` is tested before it is dereferenced
  // below.
  if (rank < 1 || rank > order.size() || found == order.end())
    return fail("Choose a wishlisted game and a rank within your wishlist.");
  std::string id = std::move(*found);
  order.erase(found);
  // The erase has closed the gap, so the rank counts places in the final list. Moving a in a, b, c
  // to rank 3 leaves b, c and inserts at index 2, the end, giving b, c, a.
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(rank - 1), std::move(id));
  copy.wishlist_order = std::move(order);
  return save_preferences_document(state, std::move(copy), now, registry);
}

Status restore_wishlist_entry(PreferencesState& state, std::string_view game_id, std::uint64_t rank,
                              std::uint64_t added_at, std::uint64_t now,
                              const json::Value& registry) {
  static const std::string too_late = "This wishlist removal can no longer be restored.";
  if (!documents::within_clock_tolerance(added_at, now)) return fail(too_late);
  PreferencesDocument copy = clone_preferences_document(state);
  const std::string id(game_id);
  auto record = copy.games.find(id);
  if (record == copy.games.end() || record->second.wishlist) return fail(too_late);
  // Built while the flag is still off, so a leftover entry of this game is filtered out and the
  // insert below cannot list it twice. With two games listed, ranks 1 to 3 are accepted, 3 being
  // the end.
  auto ordered = wishlisted_in_order(copy);
  if (rank == 0 || rank > ordered.size() + 1)
    return fail("Choose a rank within the restored wishlist.");
  record->second.wishlist = true;
  record->second.wishlist_added_at = added_at;
  ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(rank - 1), id);
  copy.wishlist_order = std::move(ordered);
  return save_preferences_document(state, std::move(copy), now, registry);
}

}  // namespace preferences
