#pragma once
// One action applied to many games at once, all or nothing: the games are
// changed in one copy of the document, saved once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preferences/preferences_saving.hpp"

namespace preferences {

inline constexpr std::size_t MAX_BULK_GAMES = 500;

// Actions "favorite" and "wishlist" ("true" or "false"), "collection" (the id
// of a manual collection), "tag" (a tag added, then the list normalised) and
// "backlog" (the value as given; the whole-document check judges it). In
// order: "Select between 1 and 500 games."; for "collection", "Choose a
// manual collection. Smart collections fill themselves."; then per id in list
// order "Invalid or repeated game identifier." and the action's own failures
// ("Unknown bulk library action.", "Choose a favourite state.", "Choose a
// wishlist state.", the tag texts). A game without a record gets the default
// one, even when the action leaves it unchanged. Gives the number of ids.
Result<std::uint64_t> apply_bulk_library_edit(
    PreferencesState& state, const std::vector<std::string>& ids, std::string_view action,
    std::string_view value, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

}  // namespace preferences
