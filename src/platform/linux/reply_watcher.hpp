#pragma once
// The thread that tells the window's page when the state version moves past
// its watched replies (watched_replies.hpp): everything a polled reply shows
// takes a new version when it changes, a running game's seconds included,
// so the page need not ask on any other occasion.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/linux/watched_replies.hpp"

namespace platform {

// The version may move many times a second during a download; looks are
// no more frequent than this, and come this long after the move that woke
// them, unless that move is the next whole second of a running game or
// preparation (runtime::seconds_moved()), which is looked at at once.
inline constexpr std::chrono::milliseconds LOOK_SPACING{250};

class ReplyWatcher {
 public:
  using Changed = std::function<void(const std::string& command, std::uint64_t version)>;
  // How the thread spends the spacing between a move and its look: a wait
  // that a running game's next second ends early, unless a test counts the
  // time it is asked for.
  using Pause = std::function<void(std::chrono::milliseconds)>;

  ReplyWatcher(WatchedReplies& watched, Changed changed,
               std::chrono::milliseconds spacing = LOOK_SPACING, Pause pause = {});
  ~ReplyWatcher();
  ReplyWatcher(const ReplyWatcher&) = delete;
  ReplyWatcher& operator=(const ReplyWatcher&) = delete;

  // Ends the looks: returns once none runs and none will again.
  void stop();

 private:
  void loop();
  WatchedReplies& watched_;
  Changed changed_;
  const std::chrono::milliseconds spacing_;
  const Pause pause_;
  std::uint64_t seconds_seen_ = 0;  // the watch thread's own: rings before its last look
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace platform
