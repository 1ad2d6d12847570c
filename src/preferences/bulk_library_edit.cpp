/*
 * Applies one action to a list of games inside a cloned document and hands the clone to
 * save_preferences_document once every id has passed. A failure at a later id returns early and
 * drops the clone, and with it the changes already made for earlier ids. The helper takes both the
 * clone and one of its records because wishlist membership is kept twice: as a flag on the record
 * and as an id in the document's order list.
 */
#include "preferences/bulk_library_edit.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include "preferences/tags.hpp"
#include "text/game_id.hpp"

namespace preferences {
namespace {

// An empty result keeps unreadable text apart from a real false, so each action can answer with
// its own message. The match is exact: "True" or "1" gives no flag.
std::optional<bool> parse_flag(std::string_view value) {
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

// The action on one game's record (and the wishlist order of the copy).
Status apply_to_game(PreferencesDocument& doc, const std::string& id, GamePreferences& prefs,
                     std::string_view action, std::string_view value, std::uint64_t now) {
  if (action == "favorite") {
    auto flag = parse_flag(value);
    if (!flag) return fail("Choose a favourite state.");
    prefs.favorite = *flag;
  } else if (action == "wishlist") {
    auto flag = parse_flag(value);
    if (!flag) return fail("Choose a wishlist state.");
    if (*flag) {
      // Must run before the flag is set: only a change from off to on stamps the time, so adding a
      // game twice keeps its first date.
      if (!prefs.wishlist) prefs.wishlist_added_at = now;
      prefs.wishlist = true;
      // Searched even when the flag was already on, so the id is never appended twice and a
      // missing one is put in.
      if (std::find(doc.wishlist_order.begin(), doc.wishlist_order.end(), id) ==
          doc.wishlist_order.end())
        doc.wishlist_order.push_back(id);
    } else {
      // The time of addition stays, so the page can offer to undo the removal.
      prefs.wishlist = false;
      std::erase(doc.wishlist_order, id);
    }
  } else if (action == "collection") {
    if (std::find(prefs.collections.begin(), prefs.collections.end(), value) ==
        prefs.collections.end())
      prefs.collections.emplace_back(value);
  } else if (action == "tag") {
    // Works on a copy of the list, so a refused tag returns before the record's own tags are
    // replaced.
    auto tags = prefs.tags;
    tags.emplace_back(value);
    prefs.tags = TRY(normalize_tags(tags));
  } else if (action == "backlog") {
    prefs.backlog = std::string(value);
  } else {
    return fail("Unknown bulk library action.");
  }
  return {};
}

}  // namespace

Result<std::uint64_t> apply_bulk_library_edit(PreferencesState& state,
                                              const std::vector<std::string>& ids,
                                              std::string_view action, std::string_view value,
                                              std::uint64_t now, const json::Value& registry) {
  if (ids.empty() || ids.size() > MAX_BULK_GAMES) return fail("Select between 1 and 500 games.");
  PreferencesDocument copy = clone_preferences_document(state);
  // The value is the same for all ids, so one look before the loop is enough.
  if (action == "collection") {
    const bool manual =
        std::any_of(copy.collections.begin(), copy.collections.end(),
                    [&](const Collection& c) { return c.id == value && !c.rules.has_value(); });
    if (!manual) return fail("Choose a manual collection. Smart collections fill themselves.");
  }
  // The views point into `ids`, which outlives the set.
  std::set<std::string_view> seen;
  for (const auto& id : ids) {
    if (!text::is_well_formed_game_id(id) || !seen.insert(id).second)
      return fail("Invalid or repeated game identifier.");
    // The helper uses this reference while it also changes the clone; that works because it
    // touches only wishlist_order there, not the games.
    GamePreferences& prefs = copy.games[id];  // the default record when there is none
    TRY(apply_to_game(copy, id, prefs, action, value, now));
  }
  TRY(save_preferences_document(state, std::move(copy), now, registry));
  return static_cast<std::uint64_t>(ids.size());
}

}  // namespace preferences
