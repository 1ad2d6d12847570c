#pragma once
// One game's preferences and the wishlist order. Each edit works on a copy of
// the stored document and ends in save_preferences_document; the game ids
// have already been accepted as known games by the command.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preferences/preferences_saving.hpp"

namespace preferences {

inline GamePreferences clone_game_preferences(const GamePreferences& prefs) {
  return prefs;
}

// The entries of wishlistOrder, in stored order, whose game is wishlisted.
std::vector<std::string> wishlisted_in_order(const PreferencesDocument& doc);

// The ordered wishlist, then every other wishlisted game in game-id order.
std::vector<std::string> effective_wishlist_order(const PreferencesDocument& doc);

// Replaces the game's whole record. Checks in order: "Unknown game
// identifier.", the notes' text check (4,000; stored trimmed), the tags'
// normalisation (stored normalised), "Choose a known backlog state.", the
// collections (sorted, once each) must exist ("Choose an existing
// collection."), "Invalid local cover identifier.". The wishlist time is the
// stored one for a game that stays wishlisted, now for a newly wishlisted
// one and 0 otherwise; the given time is never used. The wishlist order gains
// or loses the game to match.
Status update_game_preferences(
    PreferencesState& state, std::string_view game_id, GamePreferences value, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

// Moves a wishlisted game to `rank` (1 is the top) of the effective order,
// which becomes the stored order; else "Choose a wishlisted game and a rank
// within your wishlist.".
Status set_wishlist_rank(PreferencesState& state, std::string_view game_id, std::uint64_t rank,
                         std::uint64_t now,
                         const json::Value& registry = progress::bundled_achievement_registry());

// Puts a game whose wishlist flag was cleared back at `rank` (1 to length + 1
// of the ordered wishlist) with its earlier time of addition. "This wishlist
// removal can no longer be restored." for a time more than a day ahead or a
// game without a record or wishlisted again; "Choose a rank within the
// restored wishlist." for a rank outside.
Status restore_wishlist_entry(
    PreferencesState& state, std::string_view game_id, std::uint64_t rank, std::uint64_t added_at,
    std::uint64_t now, const json::Value& registry = progress::bundled_achievement_registry());

}  // namespace preferences
