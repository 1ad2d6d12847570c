#pragma once
// The state document's view of data preparations.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "preparation/preparation_job.hpp"
#include "preparation/preparation_status_item.hpp"

namespace preparation {

// The finished items in ascending game id, then one "preparing" item per
// running preparation in ascending game id, with the whole seconds since it
// started.
std::vector<preparation::PreparationStatusItem> describe_preparations(
    const std::map<std::string, preparation::PreparationStatusItem>& finished,
    const std::map<std::string, PreparationJob>& running,
    std::chrono::steady_clock::time_point now);

}  // namespace preparation
