#pragma once
// The polled replies the window's page may answer for itself. The page
// polls `snapshot` every 1.5 s and `launcher_update_status` every 2 s, and
// at rest every answer is the one it already holds; each call still crosses
// from the web process to the window's process and back, about ten wakeups
// of their threads for nothing. So the host looks at those replies itself,
// on one thread of its own, and tells the page only when one has changed;
// until then the page's poll answers from the copy it holds.
//
// Each reply the page fetched carries a watch number; a look that finds
// another text than the last one known takes a new number and the page
// hears it (`reply_changed`). The page trusts its copy while that copy's
// number is the newest it has heard of for the command. Numbers only grow,
// and every new text takes one, whether a fetch or a look found it first,
// so a copy older than any text the page has seen is never trusted, in
// whatever order replies and changes reach it.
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
  // A reply fetched by the page's own call; the watch number to send with
  // it. From then on the request is looked at again until a change is told.
  std::uint64_t fetched(const PageRequest& request, const runtime::ReplyText& text);

  // What to run again for a look: the last request of each watched command
  // whose change the page has not been told yet.
  std::vector<PageRequest> to_look_at() const;

  // The outcome of a look at `command`: the new watch number when the page
  // must hear of a change, none when its copy still stands.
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
    runtime::ReplyText text;  // the newest text known for the request
    std::uint64_t number = 0;
    bool told = false;  // a change was told and not fetched since
  };
  mutable std::mutex mutex_;
  std::condition_variable fetched_;
  std::map<std::string, Watched> watched_;  // by command
  std::uint64_t last_number_ = 0;
  bool forgotten_ = false;
};

}  // namespace platform
