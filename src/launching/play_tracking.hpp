#pragma once
// Play statistics of tracked games: counted launches, play time added while
// a game runs (in steps of at least 10 seconds, so the preferences file is
// not rewritten every second) and the finished sessions. Every change goes
// through a copy of the preferences document and its whole-document save.
// Callers hold the Core lock.
#include <cstdint>
#include <string_view>

#include "core/core.hpp"
#include "platform/clock.hpp"
#include "preferences/activity.hpp"
#include "preferences/preferences_loading.hpp"
#include "runtime/result.hpp"

namespace launching {

inline constexpr std::uint64_t PLAY_TIME_STEP_SECS = 10;

// `now` is the wall clock in milliseconds, for the document's time checks.
Status record_game_launch(preferences::PreferencesState& state, std::string_view game_id,
                          std::uint64_t started_at, std::uint64_t now);
Status add_play_time(preferences::PreferencesState& state, std::string_view game_id,
                     std::uint64_t seconds_to_add, std::uint64_t session_seconds,
                     std::uint64_t now);
Status record_play_session(preferences::PreferencesState& state, std::string_view game_id,
                           preferences::PlaySession session, std::uint64_t now);

// One maintenance pass over the running games: credits play time, records
// the sessions of games that ended and drops their records. Failures go to
// the Core's warning.
void account_tracked_games(runtime::Core& core, const platform::Clock& clock);

// At shutdown: closes every record's session (no exit code) and lets go of
// the processes, which keep running.
void close_tracked_games(runtime::Core& core, const platform::Clock& clock);

}  // namespace launching
