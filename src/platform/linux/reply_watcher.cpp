#include "platform/linux/reply_watcher.hpp"

#include <utility>

#include "runtime/state_version.hpp"

namespace platform {

namespace {

// A wait with nothing to look at ends only when the version moves; the
// limit only keeps the wait a bounded one.
constexpr std::chrono::hours QUIET_WAIT{1};

}  // namespace

ReplyWatcher::ReplyWatcher(WatchedReplies& watched, Changed changed,
                           std::chrono::milliseconds spacing, Pause pause)
    : watched_(watched),
      changed_(std::move(changed)),
      spacing_(spacing),
      pause_(pause ? std::move(pause) : Pause([this](std::chrono::milliseconds d) {
        (void)runtime::seconds_moved().wait_after(seconds_seen_, d);
      })),
      thread_([this] { loop(); }) {}

ReplyWatcher::~ReplyWatcher() {
  stop();
}

void ReplyWatcher::stop() {
  if (!stopping_.exchange(true)) {
    watched_.forget();
    runtime::version_moved().ring();
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ReplyWatcher::loop() {
  const runtime::Doorbell& moved = runtime::version_moved();
  const runtime::Doorbell& seconds = runtime::seconds_moved();
  while (!stopping_ && watched_.wait_for_watched()) {
    // Counted before the look, so a move while it runs is looked at next.
    const auto seen = moved.rings();
    seconds_seen_ = seconds.rings();
    // The root of a look: what throws on its way ends the look, not the
    // watch (nor the process with it); the next move is looked at anew.
    try {
      const auto version = runtime::state_version();
      for (const auto& command : watched_.moved_past(version)) changed_(command, version);
    } catch (...) {
    }
    if (stopping_) break;
    (void)moved.wait_after(seen, QUIET_WAIT);
    // Moves come in bursts (a progress pass sets its flag and clears it
    // again, a download reports many times a second): the look comes once
    // a burst has had a moment to end, and finds its outcome. A running
    // game's next second is no burst, and a page shown the last one is
    // behind from that moment: the pause ends at once for it.
    if (!stopping_) pause_(spacing_);
  }
}

}  // namespace platform
