#include "platform/linux/watched_replies.hpp"

#include <algorithm>

#include "runtime/state_version.hpp"

namespace platform {

void WatchedReplies::fetched(const std::string& command, std::uint64_t version) {
  {
    std::lock_guard lock(mutex_);
    if (forgotten_) return;
    auto& watched = watched_[command];
    // A reply that was on its way while a newer one went out holds for
    // less than the page already knows.
    if (watched.told || version >= watched.version) watched = {version, false};
  }
  fetched_.notify_all();
  // A reply made before the version moved on is told without waiting for
  // the next move.
  if (version < runtime::state_version()) runtime::version_moved().ring();
}

std::vector<std::string> WatchedReplies::moved_past(std::uint64_t version) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> told;
  if (forgotten_) return told;
  for (auto& [command, watched] : watched_) {
    if (watched.told || watched.version >= version) continue;
    watched.told = true;
    told.push_back(command);
  }
  return told;
}

bool WatchedReplies::wait_for_watched() {
  std::unique_lock lock(mutex_);
  fetched_.wait(lock, [&] {
    return forgotten_ ||
           std::ranges::any_of(watched_, [](const auto& entry) { return !entry.second.told; });
  });
  return !forgotten_;
}

void WatchedReplies::forget() {
  {
    std::lock_guard lock(mutex_);
    forgotten_ = true;
    watched_.clear();
  }
  fetched_.notify_all();
}

}  // namespace platform
