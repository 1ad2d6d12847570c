#pragma once
// The state document's view of the tracked game processes.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "core/reply_records.hpp"
#include "launching/tracked_process.hpp"

namespace library {

// One item per tracked game in ascending game id; `seconds` are the whole
// seconds from the recorded start instant to `now`.
std::vector<runtime::RunningGame> list_running_games(
    const std::map<std::string, TrackedProcess>& running,
    std::chrono::steady_clock::time_point now);

}  // namespace library
