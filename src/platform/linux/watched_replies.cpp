#include "platform/linux/watched_replies.hpp"

namespace platform {

namespace {

// A reply handed out again is the very same text; another one is compared
// by its bytes.
bool same_reply(const runtime::ReplyText& a, const runtime::ReplyText& b) {
  return a.same_text(b) || a.str() == b.str();
}

}  // namespace

std::uint64_t WatchedReplies::fetched(const PageRequest& request, const runtime::ReplyText& text) {
  std::uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    auto [it, added] = watched_.try_emplace(request.command);
    auto& watched = it->second;
    if (added || !same_reply(watched.text, text)) {
      watched.text = text;
      watched.number = ++last_number_;
    }
    watched.request = request;
    watched.told = false;
    number = watched.number;
  }
  fetched_.notify_all();
  return number;
}

std::vector<PageRequest> WatchedReplies::to_look_at() const {
  std::lock_guard lock(mutex_);
  std::vector<PageRequest> requests;
  if (forgotten_) return requests;
  for (const auto& [command, watched] : watched_)
    if (!watched.told) requests.push_back(watched.request);
  return requests;
}

std::optional<std::uint64_t> WatchedReplies::looked(const std::string& command,
                                                    const Result<runtime::ReplyText>& outcome) {
  std::lock_guard lock(mutex_);
  auto it = watched_.find(command);
  if (forgotten_ || it == watched_.end() || it->second.told) return std::nullopt;
  auto& watched = it->second;
  if (outcome && same_reply(watched.text, *outcome)) return std::nullopt;
  if (outcome) watched.text = *outcome;
  watched.number = ++last_number_;
  watched.told = true;
  return watched.number;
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
