/*
 * Checks the limits that concern the document as a whole and repairs two things in place: gaps in
 * the wishlist order and times too far ahead. Completion appends only ids that are missing, so an
 * order that passed the check for repeats stays free of them. The checks themselves only read.
 */
#include "preferences/preferences_document.hpp"

#include <set>

#include "documents/clock_tolerance.hpp"
#include "text/game_id.hpp"

namespace preferences {

PreferencesDocument default_preferences_document() {
  return PreferencesDocument{};
}

Status validate_document_sizes(const PreferencesDocument& doc) {
  if (doc.version != PREFERENCES_VERSION || doc.games.size() > MAX_PREFERENCE_GAMES ||
      doc.collections.size() > MAX_COLLECTIONS || doc.activity.size() > MAX_ACTIVITY_GAMES)
    return fail("Unsupported preferences version or size.");
  return {};
}

Status validate_wishlist_order(const PreferencesDocument& doc) {
  if (doc.wishlist_order.size() > MAX_WISHLIST_ORDER) return fail("Invalid wishlist order.");
  std::set<std::string_view> seen;
  // `insert` reports false for an id already seen, so the second of two equal entries fails.
  for (const auto& id : doc.wishlist_order)
    if (!text::is_well_formed_game_id(id) || !seen.insert(id).second)
      return fail("Invalid wishlist order.");
  return {};
}

void complete_wishlist_order(PreferencesDocument& doc) {
  std::set<std::string_view> listed(doc.wishlist_order.begin(), doc.wishlist_order.end());
  // Gathered first and appended in one go, because `listed` holds views into the order's strings,
  // which could dangle once that vector grows.
  std::vector<std::string> missing;
  for (const auto& [id, prefs] : doc.games)  // the map is in ascending id order
    if (prefs.wishlist && !listed.contains(id)) missing.push_back(id);
  doc.wishlist_order.insert(doc.wishlist_order.end(), missing.begin(), missing.end());
}

void clamp_stored_times(PreferencesDocument& doc, std::uint64_t now) {
  for (auto& [id, prefs] : doc.games) clamp_stored_times(prefs, now);
  for (auto& [id, activity] : doc.activity) clamp_stored_times(activity, now);
  doc.discovery.started_at = documents::clamp_stored_time(doc.discovery.started_at, now);
}

}  // namespace preferences
