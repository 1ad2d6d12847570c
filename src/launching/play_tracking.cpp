/*
 * Keeps each game's play statistics in step with the processes the launcher tracks. A tick pass
 * and the exit steps measure every record from its play-clock start, add whatever exceeds
 * booked_seconds to the game's activity, and turn an ended or abandoned run into a session. The
 * record in core.running_games and the held child under its pid are let go together. All activity
 * changes go through change_activity; a failed save during a pass becomes the Core's warning and
 * the pass goes on.
 */
#include "launching/play_tracking.hpp"

#include <chrono>
#include <optional>
#include <vector>

#include "commands/maintenance_ticker.hpp"
#include "commands/startup_steps.hpp"
#include "documents/unix_millis.hpp"
#include "launching/registration.hpp"
#include "launching/tracked_children.hpp"
#include "platform/play_clock.hpp"
#include "preferences/preferences_saving.hpp"

namespace launching {
namespace {

// Changes the game's activity (made with zeros when the game has none) on a
// copy of the document and saves it.
template <class Change>
Status change_activity(preferences::PreferencesState& state, std::string_view game_id,
                       std::uint64_t now, Change change) {
  // The callback only sees the copy, so state.document is never edited here directly.
  preferences::PreferencesDocument copy = state.document;
  change(copy.activity[std::string(game_id)]);
  return preferences::save_preferences_document(state, std::move(copy), now);
}

// The play seconds, on the play clock the record's play start was read on.
std::uint64_t whole_seconds_since(const TrackedProcess& record, const platform::Clock& play) {
  return platform::whole_seconds_between(record.play_started, play.monotonic_now());
}

// Success leaves an earlier warning standing; a later failure replaces it.
void warn(runtime::Core& core, const Status& status) {
  if (!status) core.warning = status.error();
}

// Credits the unaccounted seconds; true when they count as accounted now.
bool credit(runtime::Core& core, const std::string& game_id, std::uint64_t delta,
            std::uint64_t elapsed, std::uint64_t now) {
  auto added = add_play_time(core.preferences, game_id, delta, elapsed, now);
  warn(core, added);
  // The caller moves booked_seconds only on true, so seconds whose save failed stay in the next
  // pass's delta and are tried again.
  return bool(added);
}

}  // namespace

Status record_game_launch(preferences::PreferencesState& state, std::string_view game_id,
                          std::uint64_t started_at, std::uint64_t now) {
  return change_activity(state, game_id, now, [&](preferences::Activity& activity) {
    activity.launches += 1;
    activity.last_played = started_at;
    // Zeroed so the previous session's length is not taken for the new one's.
    activity.last_session_seconds = 0;
  });
}

Status add_play_time(preferences::PreferencesState& state, std::string_view game_id,
                     std::uint64_t seconds_to_add, std::uint64_t session_seconds,
                     std::uint64_t now) {
  // One value is a step and the other a total: with 10 seconds booked and 23 elapsed, 13 are added
  // while the session length is set to 23.
  return change_activity(state, game_id, now, [&](preferences::Activity& activity) {
    preferences::add_play_seconds(activity, seconds_to_add);
    activity.last_session_seconds = session_seconds;
  });
}

Status record_play_session(preferences::PreferencesState& state, std::string_view game_id,
                           preferences::PlaySession session, std::uint64_t now) {
  return change_activity(state, game_id, now, [&](preferences::Activity& activity) {
    // Read before the next line moves the session away.
    activity.last_session_seconds = session.seconds;
    preferences::add_session(activity, std::move(session));
  });
}

void account_tracked_games(runtime::Core& core, const platform::Clock& clock) {
  // The seconds the page is shown move with their own view (see
  // register_play_tracking); a pass changes the map only where a record
  // changes.
  std::vector<std::string> ids;
  // The ids are copied first because the loop below erases from the map it would otherwise be
  // iterating.
  for (const auto& [game_id, record] : core.running_games) ids.push_back(game_id);
  for (const auto& game_id : ids) {
    const auto found = core.running_games.find(game_id);
    if (found == core.running_games.end()) continue;
    const TrackedProcess record = found->second;
    const std::uint64_t elapsed = whole_seconds_since(record, clock);
    // Unsigned subtraction would wrap if elapsed were below the booked value, so that case gives
    // 0; 25 elapsed with 10 booked gives 15.
    const std::uint64_t delta =
        elapsed > record.booked_seconds ? elapsed - record.booked_seconds : 0;
    // A failing query counts as a process that still runs.
    std::optional<std::int32_t> exit_code;
    // A record without a held child also leaves exit_code empty and is treated as running.
    if (auto* child = tracked_child(record.pid)) {
      if (auto state = child->poll_exit(); state) exit_code = *state;
    }
    const std::uint64_t now = documents::now_unix_millis(clock);
    if (!exit_code) {
      // The step test stands before credit so that a save happens only when due: with 20 booked,
      // 29 elapsed writes nothing, while 31 adds 11 and books 31.
      if (record.counts_play_time && delta >= PLAY_TIME_STEP_SECS &&
          credit(core, game_id, delta, elapsed, now))
        core.running_games.edit().at(game_id).booked_seconds = elapsed;
      continue;
    }
    // The step size does not apply at the end, so a remainder of 4 seconds is still added. The
    // result is ignored because the record is dropped either way.
    if (record.counts_play_time) {
      (void)credit(core, game_id, delta, elapsed, now);
      // The length is elapsed rather than now minus started_at, which are wall-clock times and
      // would shift with the system time.
      warn(core, record_play_session(core.preferences, game_id,
                                     {record.started_at, now, elapsed, *exit_code}, now));
    }
    release_tracked_child(record.pid);
    core.running_games.edit().erase(game_id);
  }
}

// Does not poll, so even a game that has just ended gets a session without an exit code here. Each
// round extracts one record, so the loop ends even when saves fail.
void close_tracked_games(runtime::Core& core, const platform::Clock& clock) {
  while (!core.running_games.empty()) {
    // The extracted node owns key and record, which keeps both references valid after they leave
    // the map.
    auto node = core.running_games.edit().extract(core.running_games.begin());
    const std::string& game_id = node.key();
    const TrackedProcess& record = node.mapped();
    if (record.counts_play_time) {
      const std::uint64_t elapsed = whole_seconds_since(record, clock);
      const std::uint64_t delta =
          elapsed > record.booked_seconds ? elapsed - record.booked_seconds : 0;
      const std::uint64_t now = documents::now_unix_millis(clock);
      (void)credit(core, game_id, delta, elapsed, now);
      warn(core, record_play_session(core.preferences, game_id,
                                     {record.started_at, now, elapsed, std::nullopt}, now));
    }
    release_tracked_child(record.pid);
  }
}

void register_play_tracking(runtime::Registry& registry) {
  registry.add<commands::TickSteps>(
      {commands::TICK_ACCOUNT_TRACKED_GAMES,
       [](runtime::Core& core, const platform::Clock&, const platform::Clock& play) {
         // Of the two clocks only the second matches play_started.
         account_tracked_games(core, play);
       }});
  registry.add<commands::TickWorkChecks>(
      [](const runtime::Core& core) { return !core.running_games.empty(); });
  registry.add<commands::TickClockViews>([](runtime::Core& core, const platform::Clock& clock) {
    return commands::show_seconds_of(core.running_games, clock.monotonic_now());
  });
  // Must run before the closing step, which would otherwise drop ended games without their exit
  // codes.
  registry.add<commands::ExitSteps>({commands::EXIT_ACCOUNT_TRACKED_GAMES, [](runtime::Core& core) {
                                       account_tracked_games(core, platform::play_clock());
                                     }});
  registry.add<commands::ExitSteps>({commands::EXIT_CLOSE_TRACKED_GAMES, [](runtime::Core& core) {
                                       close_tracked_games(core, platform::play_clock());
                                     }});
}

}  // namespace launching
