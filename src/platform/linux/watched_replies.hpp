#pragma once
// The polled replies the window's page may answer for itself. The page
// polls `snapshot` every 1.5 s and `launcher_update_status` every 2 s, and
// at rest every answer is the one it already holds; each call still crosses
// from the web process to the window's process and back, about ten wakeups
// of their threads for nothing. So the host looks at those replies itself,
// on one thread of its own, whenever the state version moves past the one
// the page's copy holds for, and tells the page only when the reply it
// holds is no longer the answer; until then the page's poll answers from
// its copy.
//
// A look that fails counts as a change: the page's next poll then reaches
// the host and shows the failure, as it did when every poll did.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.hpp"

namespace platform {

class WatchedReplies {
 public:
  // A held reply the page fetched by its own call: from then on its
  // request is looked at again whenever the version moves past the
  // reply's, until a change is told.
  void fetched(const PageRequest& request, const runtime::ReplyText& reply);

  // What to run again for a look: the last request of each watched command
  // whose change the page has not been told yet and whose reply holds for
  // a version older than `version`.
  std::vector<PageRequest> to_look_at(std::uint64_t version) const;

  // The outcome of a look at `command`: the version to tell the page when
  // its copy no longer answers, none when it still does.
  std::optional<std::uint64_t> looked(const std::string& command,
                                      const Result<runtime::ReplyText>& outcome);

  // Waits until there is something to look at, or `forget()` was called;
  // false then.
  bool wait_for_watched();

  // Ends every wait; nothing is watched from then on.
  void forget();

 private:
  struct Watched {
    PageRequest request;
    std::uint64_t held = 0;     // the number of the reply the page holds
    std::uint64_t version = 0;  // the version that reply is known to hold for
    bool told = false;          // a change was told and not fetched since
  };
  mutable std::mutex mutex_;
  std::condition_variable fetched_;
  std::map<std::string, Watched> watched_;  // by command
  bool forgotten_ = false;
};

}  // namespace platform
