/*
 * Checks one game's record against fixed limits and the document's collections, and pulls back
 * stored times that lie too far ahead. The achievement claims are checked apart from the rest
 * because they need a lookup of legacy achievements. The checks stop at the first failure and
 * change nothing, so a stored time too far ahead passes only if clamping has run before them.
 */
#include "preferences/game_preferences.hpp"

#include <algorithm>

#include "documents/clock_tolerance.hpp"
#include "preferences/collection.hpp"
#include "preferences/tags.hpp"
#include "text/game_id.hpp"
#include "text/hex_digest.hpp"
#include "text/user_text.hpp"

namespace preferences {

bool is_backlog_state(std::string_view text) {
  return std::find(BACKLOG_STATES.begin(), BACKLOG_STATES.end(), text) != BACKLOG_STATES.end();
}

bool is_cover_file_name(std::string_view name) {
  constexpr std::string_view suffix = ".png";
  // The length test fixes the name at 68 characters, 64 digits plus 4 for the suffix, so nothing
  // can stand before, between or after the two parts.
  return name.size() == text::SHA256_HEX_LENGTH + suffix.size() && name.ends_with(suffix) &&
         text::is_sha256_hex(name.substr(0, text::SHA256_HEX_LENGTH));
}

Status validate_achievement_claims(std::string_view game_id, const GamePreferences& prefs,
                                   const LegacyAchievementLookup& is_legacy, std::uint64_t now) {
  const auto bad = [] { return fail("Invalid achievement record."); };
  if (prefs.achievements.size() > MAX_ACHIEVEMENT_CLAIMS) return bad();
  for (const auto& [id, at] : prefs.achievements) {
    // A record without claims never reaches the lookup.
    if (!is_legacy(game_id, id)) return bad();
    if (!documents::within_clock_tolerance(at, now)) return bad();
  }
  return {};
}

Status validate_game_preferences(std::string_view game_id, const GamePreferences& prefs,
                                 const std::vector<Collection>& collections, std::uint64_t now) {
  const auto bad = [] { return fail("Invalid game preference."); };
  if (!text::is_well_formed_game_id(game_id)) return bad();
  if (prefs.collections.size() > MAX_GAME_COLLECTIONS) return bad();
  for (const auto& id : prefs.collections) {
    const bool known = std::any_of(collections.begin(), collections.end(),
                                   [&](const Collection& c) { return c.id == id; });
    if (!known) return bad();
  }
  // Only success counts here: the text that the check returns is dropped and the record stays as
  // it was.
  if (!text::validate_user_text(prefs.notes, NOTES_LIMIT)) return bad();
  if (!normalize_tags(prefs.tags)) return bad();
  if (!text::validate_user_text(prefs.seen_release, SEEN_RELEASE_LIMIT)) return bad();
  if (!documents::within_clock_tolerance(prefs.wishlist_added_at, now)) return bad();
  if (!is_backlog_state(prefs.backlog)) return bad();
  // No cover passes, but a cover that is present and empty fails on its length.
  if (prefs.cover && !is_cover_file_name(*prefs.cover)) return bad();
  return {};
}

void clamp_stored_times(GamePreferences& prefs, std::uint64_t now) {
  for (auto& [id, at] : prefs.achievements) at = documents::clamp_stored_time(at, now);
  prefs.wishlist_added_at = documents::clamp_stored_time(prefs.wishlist_added_at, now);
}

}  // namespace preferences
