#include "launching/running_games.hpp"

namespace launching {

std::vector<launching::RunningGame> list_running_games(
    const std::map<std::string, TrackedProcess>& running,
    std::chrono::steady_clock::time_point now) {
  std::vector<launching::RunningGame> games;
  games.reserve(running.size());
  for (const auto& [game_id, process] : running) {
    const auto elapsed =
        now > process.started ? now - process.started : std::chrono::steady_clock::duration::zero();
    games.push_back({game_id, process.pid, process.started_at,
                     static_cast<std::uint64_t>(
                         std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())});
  }
  return games;
}

}  // namespace launching
