#pragma once
// Per-game preferences: flags, lists, notes, backlog state and cover. A game
// without a record has the default GamePreferences.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "runtime/result.hpp"

namespace preferences {

struct Collection;

inline constexpr std::size_t MAX_ACHIEVEMENT_CLAIMS = 16;
inline constexpr std::size_t MAX_GAME_COLLECTIONS = 40;
inline constexpr std::size_t NOTES_LIMIT = 4'000;
inline constexpr std::size_t SEEN_RELEASE_LIMIT = 240;

// `BacklogState`: the empty text means "not sorted".
inline constexpr std::array<std::string_view, 5> BACKLOG_STATES = {"", "playing", "on-hold",
                                                                   "unplayed", "completed"};

struct GamePreferences {
  std::map<std::string, std::uint64_t> achievements;  // archived manual claims: id -> time (ms)
  bool favorite = false;
  bool wishlist = false;
  std::uint64_t wishlist_added_at = 0;
  bool hidden = false;
  bool ignored = false;
  bool followed = false;
  std::vector<std::string> collections;
  std::string notes;
  std::string backlog;
  std::optional<std::string> cover;  // "<64 hex digits>.png" in the covers folder
  bool pinned = false;
  std::vector<std::string> tags;
  std::string seen_release;

  friend bool operator==(const GamePreferences&, const GamePreferences&) = default;
};

// One of the five backlog states, spelled exactly.
bool is_backlog_state(std::string_view text);

// 64 hexadecimal digits of either case followed by ".png".
bool is_cover_file_name(std::string_view name);

// Whether the registry lists `achievement_id` as a legacy achievement of the
// game's series.
using LegacyAchievementLookup =
    std::function<bool(std::string_view game_id, std::string_view achievement_id)>;

// At most 16 claims, each of a known legacy achievement and at most a day
// after `now`; else "Invalid achievement record.".
Status validate_achievement_claims(std::string_view game_id, const GamePreferences& prefs,
                                   const LegacyAchievementLookup& is_legacy, std::uint64_t now);

// The rest of a game's record: the key a game id, at most 40 collections each
// of `collections`, notes and seenRelease valid user texts (4,000 and 240),
// tags that normalise, wishlistAddedAt at most a day after `now`, a backlog
// state and a cover file name or none; else "Invalid game preference.".
Status validate_game_preferences(std::string_view game_id, const GamePreferences& prefs,
                                 const std::vector<Collection>& collections, std::uint64_t now);

// Brings the claim times and wishlistAddedAt back to `now` when they lie more
// than a day after it.
void clamp_stored_times(GamePreferences& prefs, std::uint64_t now);

}  // namespace preferences

template <>
struct json::Record<preferences::GamePreferences> {
  using G = preferences::GamePreferences;
  static constexpr std::string_view name = "GamePreferences";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("achievements", &G::achievements), json::defaulted("favorite", &G::favorite),
      json::defaulted("wishlist", &G::wishlist),
      json::defaulted("wishlistAddedAt", &G::wishlist_added_at),
      json::defaulted("hidden", &G::hidden), json::defaulted("ignored", &G::ignored),
      json::defaulted("followed", &G::followed), json::defaulted("collections", &G::collections),
      json::defaulted("notes", &G::notes), json::defaulted("backlog", &G::backlog),
      json::defaulted("cover", &G::cover), json::defaulted("pinned", &G::pinned),
      json::defaulted("tags", &G::tags), json::defaulted("seenRelease", &G::seen_release));
};
