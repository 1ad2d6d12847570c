/*
 * Lists the running games for the state document, with seconds measured from `started`; `now` must
 * therefore come from that clock, not the play clock.
 */
#include "launching/running_games.hpp"

#include "platform/clock.hpp"

namespace launching {

std::vector<launching::RunningGame> list_running_games(
    const std::map<std::string, TrackedProcess>& running,
    std::chrono::steady_clock::time_point now) {
  std::vector<launching::RunningGame> games;
  games.reserve(running.size());
  for (const auto& [game_id, process] : running) {
    games.push_back({game_id, process.pid, process.started_at,
                     platform::whole_seconds_between(process.started, now)});
  }
  return games;
}

}  // namespace launching
