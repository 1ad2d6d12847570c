/*
 * Checks a preferences document by running one validator per area and stopping at the first
 * failure. Rules that depend on outside data get it through lookup callbacks: discovery is
 * compared with sets built from the catalogue, achievement claims with the registry. The check of
 * a single claims map reuses the claims validator of the full check, so both judge alike.
 */
#include "preferences/preferences_validation.hpp"

#include <set>
#include <string>

#include "catalogue/catalogue.hpp"

namespace preferences {

Status validate_discovery_preferences(const Discovery& discovery, std::uint64_t now) {
  auto projects = TRY(catalogue::load_bundled_catalogue());
  // The transparent std::less<> lets the string_view lookups below search without building a
  // std::string.
  std::set<std::string, std::less<>> ids, originals, genres;
  for (const auto& game : projects) {
    ids.insert(game.id);
    originals.insert(game.original);
    genres.insert(game.genre);
  }
  // These callbacks hold references to the local sets, so `known` must not outlive this call.
  const DiscoveryCatalogue known{
      [&](std::string_view id) { return ids.contains(id); },
      [&](std::string_view original) { return originals.contains(original); },
      [&](std::string_view genre) { return genres.contains(genre); },
  };
  return validate_discovery(discovery, known, now);
}

bool find_invalid_legacy_achievement(std::string_view game_id,
                                     const std::map<std::string, std::uint64_t>& achievements,
                                     std::uint64_t now, const json::Value& registry) {
  GamePreferences claims;
  // The validator takes a whole game record, so the map is placed in an otherwise default one.
  claims.achievements = achievements;
  const LegacyAchievementLookup is_legacy = [&](std::string_view game, std::string_view id) {
    return progress::registry_has_legacy_achievement(registry, game, id);
  };
  return !validate_achievement_claims(game_id, claims, is_legacy, now).has_value();
}

bool is_invalid_cover_name(std::string_view name) {
  return !is_cover_file_name(name);
}

Status validate_preferences_document(const PreferencesDocument& doc, std::uint64_t now,
                                     const json::Value& registry) {
  TRY(validate_discovery_preferences(doc.discovery, now));
  // Compares shelves with collection ids before the collections themselves are checked, so it
  // cannot rely on those being valid.
  TRY(validate_home_shelves(doc.settings, doc.collections));
  TRY(validate_document_sizes(doc));
  TRY(validate_wishlist_order(doc));
  TRY(validate_display_settings(doc.settings));
  TRY(validate_collections(doc.collections));
  const LegacyAchievementLookup is_legacy = [&](std::string_view game, std::string_view id) {
    return progress::registry_has_legacy_achievement(registry, game, id);
  };
  for (const auto& [game_id, prefs] : doc.games) {
    TRY(validate_achievement_claims(game_id, prefs, is_legacy, now));
    TRY(validate_game_preferences(game_id, prefs, doc.collections, now));
  }
  for (const auto& [game_id, activity] : doc.activity)
    TRY(validate_activity(game_id, activity, now));
  return {};
}

}  // namespace preferences
