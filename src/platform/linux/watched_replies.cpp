#include "platform/linux/watched_replies.hpp"

#include <algorithm>

#include "runtime/state_version.hpp"

namespace platform {

void WatchedReplies::fetched(const PageRequest& request, const runtime::ReplyText& reply) {
  {
    std::lock_guard lock(mutex_);
    auto& watched = watched_[request.command];
    watched = {request, reply.held, reply.version, false};
  }
  fetched_.notify_all();
  // A reply that was on its way while the version moved on is looked at
  // without waiting for the next move.
  if (reply.version < runtime::state_version()) runtime::version_moved().ring();
}

std::vector<PageRequest> WatchedReplies::to_look_at(std::uint64_t version) const {
  std::lock_guard lock(mutex_);
  std::vector<PageRequest> requests;
  if (forgotten_) return requests;
  for (const auto& [command, watched] : watched_)
    if (!watched.told && watched.version < version) requests.push_back(watched.request);
  return requests;
}

std::optional<std::uint64_t> WatchedReplies::looked(const std::string& command,
                                                    const Result<runtime::ReplyText>& outcome) {
  std::lock_guard lock(mutex_);
  auto it = watched_.find(command);
  if (forgotten_ || it == watched_.end() || it->second.told) return std::nullopt;
  auto& watched = it->second;
  if (outcome && outcome->held != 0 && outcome->held == watched.held) {
    watched.version = std::max(watched.version, outcome->version);
    return std::nullopt;
  }
  watched.told = true;
  // Newer than the page's copy in any case, so the copy no longer stands.
  return std::max(outcome ? outcome->version : runtime::state_version(), watched.version + 1);
}

bool WatchedReplies::wait_for_watched() {
  std::unique_lock lock(mutex_);
  fetched_.wait(lock, [&] {
    if (forgotten_) return true;
    for (const auto& [command, watched] : watched_)
      if (!watched.told) return true;
    return false;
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
