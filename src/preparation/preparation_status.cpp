#include "preparation/preparation_status.hpp"

namespace preparation {

std::vector<preparation::PreparationStatusItem> describe_preparations(
    const std::map<std::string, preparation::PreparationStatusItem>& finished,
    const std::map<std::string, PreparationJob>& running,
    std::chrono::steady_clock::time_point now) {
  std::vector<preparation::PreparationStatusItem> items;
  items.reserve(finished.size() + running.size());
  for (const auto& [game_id, item] : finished) items.push_back(item);
  for (const auto& [game_id, job] : running) {
    const auto elapsed =
        now > job.started ? now - job.started : std::chrono::steady_clock::duration::zero();
    items.push_back({game_id, "preparing",
                     static_cast<std::uint64_t>(
                         std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()),
                     std::string(preparation::PREPARATION_RUNNING_MESSAGE)});
  }
  return items;
}

}  // namespace preparation
