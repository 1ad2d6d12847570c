#pragma once
// The polled replies the window's page answers for itself. The page polls
// `snapshot` every 1.5 s and `launcher_update_status` every 2 s, and at rest
// nothing has moved; each call would still cross from the web process to
// the window's process and back, about ten wakeups of their threads for
// nothing. So the host remembers the version the last reply of each polled
// command held for, and tells the page once when the state version moves
// past it; until then the page's poll answers from its copy.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class WatchedReplies {
 public:
  // A reply of a watched read went to the page, holding for `version`.
  void fetched(const std::string& command, std::uint64_t version);

  // The commands whose last reply holds for a version older than `version`
  // and whose page has not been told since; each is told now.
  std::vector<std::string> moved_past(std::uint64_t version);

  // Waits until a reply is watched and not told yet, or `forget()` was
  // called; false then.
  bool wait_for_watched();

  // Ends every wait; nothing is watched from then on.
  void forget();

 private:
  struct Watched {
    std::uint64_t version = 0;  // the version the page's copy holds for
    bool told = false;          // a move was told and nothing fetched since
  };
  std::mutex mutex_;
  std::condition_variable fetched_;
  std::map<std::string, Watched> watched_;  // by command
  bool forgotten_ = false;
};

}  // namespace platform
