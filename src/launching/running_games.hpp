#pragma once
// The state document's view of the tracked game processes.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "launching/tracked_process.hpp"

namespace launching {

// One game process tracked by the launcher.
struct RunningGame {
  std::string game_id;
  std::uint32_t pid = 0;
  std::uint64_t started_at = 0;  // launch time, ms since the Unix epoch
  std::uint64_t seconds = 0;     // whole seconds on the monotonic clock since launch

  bool operator==(const RunningGame&) const = default;
};

}  // namespace launching

template <>
struct json::Record<launching::RunningGame> {
  static constexpr std::string_view name = "RunningGame";
  static constexpr auto fields =
      std::make_tuple(json::required("gameId", &launching::RunningGame::game_id),
                      json::required("pid", &launching::RunningGame::pid),
                      json::required("startedAt", &launching::RunningGame::started_at),
                      json::required("seconds", &launching::RunningGame::seconds));
};

namespace launching {

// One item per tracked game in ascending game id; `seconds` are the whole
// seconds from the recorded start instant to `now`.
std::vector<launching::RunningGame> list_running_games(
    const std::map<std::string, TrackedProcess>& running,
    std::chrono::steady_clock::time_point now);

}  // namespace launching
