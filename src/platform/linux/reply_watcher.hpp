#pragma once
// The thread that looks at the page's watched replies (watched_replies.hpp):
// at once after a document changes, and on a timer whatever rang, since part
// of a reply follows the clock and values that ring nothing (a game's running
// time, a preparation's progress, the warning line, the update download). The
// timer runs every LOOK_PERIOD while looks find changes and slows down to
// LOOK_PERIOD_AT_REST, doubling after each look that found none. It runs the
// page's own last request of each watched command through the same entry the
// page's calls take, and says which ones changed.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/host.hpp"
#include "platform/linux/watched_replies.hpp"

namespace platform {

// As often as the page polls the state document: while things change, a
// change that rings nothing reaches the page at most one poll later than
// when every poll asked.
inline constexpr std::chrono::milliseconds LOOK_PERIOD{1500};
inline constexpr std::chrono::milliseconds LOOK_PERIOD_AT_REST{6000};
// Documents may change many times a second during a download; looks that
// find nothing new are no more frequent than this.
inline constexpr std::chrono::milliseconds LOOK_SPACING{250};

class ReplyWatcher {
 public:
  using Run = std::function<void(PageRequest, PageReply)>;
  using Changed = std::function<void(const std::string& command, std::uint64_t number)>;

  ReplyWatcher(WatchedReplies& watched, Run run, Changed changed);
  ~ReplyWatcher();
  ReplyWatcher(const ReplyWatcher&) = delete;
  ReplyWatcher& operator=(const ReplyWatcher&) = delete;

  // Ends the looks: returns once none runs and none will again.
  void stop();

 private:
  void loop();
  bool look_once();  // true when a change was told

  WatchedReplies& watched_;
  Run run_;
  Changed changed_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace platform
