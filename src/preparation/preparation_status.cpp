/*
 * Joins finished and running preparations into one list, working out the elapsed seconds of the
 * running ones at the moment of the call.
 */
#include "preparation/preparation_status.hpp"

#include "platform/clock.hpp"

namespace preparation {

std::vector<preparation::PreparationStatusItem> describe_preparations(
    const std::map<std::string, preparation::PreparationStatusItem>& finished,
    const std::map<std::string, PreparationJob>& running,
    std::chrono::steady_clock::time_point now) {
  std::vector<preparation::PreparationStatusItem> items;
  items.reserve(finished.size() + running.size());
  for (const auto& [game_id, item] : finished) items.push_back(item);
  // A finished item keeps the seconds stored when it was settled; only these are measured against
  // `now`.
  for (const auto& [game_id, job] : running) {
    items.push_back({game_id, "preparing", platform::whole_seconds_between(job.started, now),
                     std::string(preparation::PREPARATION_RUNNING_MESSAGE)});
  }
  return items;
}

}  // namespace preparation
