#pragma once
// Play activity: per-game totals and the newest finished sessions.
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "runtime/result.hpp"

namespace preferences {

inline constexpr std::size_t MAX_SESSIONS_PER_GAME = 30;
// Ten 365-day years: the cap of a play total and of one session.
inline constexpr std::uint64_t MAX_PLAY_SECONDS = 315'360'000;

struct PlaySession {
  std::uint64_t started_at = 0;
  std::uint64_t ended_at = 0;
  std::uint64_t seconds = 0;              // measured with a steady clock, not ended_at - started_at
  std::optional<std::int32_t> exit_code;  // none: closed by the launcher while the game ran

  friend bool operator==(const PlaySession&, const PlaySession&) = default;
};

struct Activity {
  std::uint64_t total_seconds = 0;
  std::uint64_t launches = 0;
  std::uint64_t last_played = 0;  // 0: never
  std::uint64_t last_session_seconds = 0;
  std::vector<PlaySession> sessions;  // newest first

  friend bool operator==(const Activity&, const Activity&) = default;
};

// Puts `session` first and drops the oldest beyond 30.
void add_session(Activity& activity, PlaySession session);

// Adds to the total, saturating at the largest u64 instead of wrapping.
void add_play_seconds(Activity& activity, std::uint64_t seconds);

// The record under its map key: the key a game id, at most 30 sessions, the
// total at most 315,360,000 s, lastPlayed at most a day after `now`, and each
// session ending not before it started, at most a day after `now` and
// lasting at most 315,360,000 s; else "Invalid play history.".
Status validate_activity(std::string_view game_id, const Activity& activity, std::uint64_t now);

// Brings every stored time that lies more than a day after `now` back to
// `now` (a session's start follows when it would lie after its end).
void clamp_stored_times(Activity& activity, std::uint64_t now);

}  // namespace preferences

template <>
struct json::Record<preferences::PlaySession> {
  using P = preferences::PlaySession;
  static constexpr std::string_view name = "PlaySession";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("startedAt", &P::started_at), json::defaulted("endedAt", &P::ended_at),
      json::defaulted("seconds", &P::seconds), json::defaulted("exitCode", &P::exit_code));
};

template <>
struct json::Record<preferences::Activity> {
  using A = preferences::Activity;
  static constexpr std::string_view name = "Activity";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("totalSeconds", &A::total_seconds), json::defaulted("launches", &A::launches),
      json::defaulted("lastPlayed", &A::last_played),
      json::defaulted("lastSessionSeconds", &A::last_session_seconds),
      json::defaulted("sessions", &A::sessions));
};
