/*
 * Updates, checks and repairs one game's play record. The two add functions are independent: a new
 * session leaves the total alone, and added seconds leave the session list alone. Validation
 * changes nothing and refuses times too far ahead of `now`, while clamp_stored_times rewrites such
 * times in place.
 */
#include "preferences/activity.hpp"

#include <limits>

#include "documents/clock_tolerance.hpp"
#include "text/game_id.hpp"

namespace preferences {

void add_session(Activity& activity, PlaySession session) {
  activity.sessions.insert(activity.sessions.begin(), session);
  if (activity.sessions.size() > MAX_SESSIONS_PER_GAME)
    activity.sessions.resize(MAX_SESSIONS_PER_GAME);
}

void add_play_seconds(Activity& activity, std::uint64_t seconds) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  // Compares against max - seconds, which cannot underflow, because testing the sum itself would
  // come after it had wrapped.
  activity.total_seconds =
      activity.total_seconds > max - seconds ? max : activity.total_seconds + seconds;
}

Status validate_activity(std::string_view game_id, const Activity& activity, std::uint64_t now) {
  const auto bad = [] { return fail("Invalid play history."); };
  if (!text::is_well_formed_game_id(game_id)) return bad();
  if (activity.sessions.size() > MAX_SESSIONS_PER_GAME) return bad();
  // A total that add_play_seconds saturated lies far above this cap and is refused here.
  if (activity.total_seconds > MAX_PLAY_SECONDS) return bad();
  if (!documents::within_clock_tolerance(activity.last_played, now)) return bad();
  for (const auto& s : activity.sessions) {
    if (s.ended_at < s.started_at) return bad();
    // Bounds the start as well, since the line above has put it no later than the end.
    if (!documents::within_clock_tolerance(s.ended_at, now)) return bad();
    if (s.seconds > MAX_PLAY_SECONDS) return bad();
  }
  return {};
}

void clamp_stored_times(Activity& activity, std::uint64_t now) {
  activity.last_played = documents::clamp_stored_time(activity.last_played, now);
  for (auto& s : activity.sessions) {
    // The end is settled first because the start is then compared with it.
    s.ended_at = documents::clamp_stored_time(s.ended_at, now);
    // A session that ended "now" after being clamped cannot have started later.
    if (s.started_at > s.ended_at && !documents::within_clock_tolerance(s.started_at, now))
      s.started_at = s.ended_at;
  }
}

}  // namespace preferences
