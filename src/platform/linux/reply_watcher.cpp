#include "platform/linux/reply_watcher.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "runtime/shared.hpp"

namespace platform {

ReplyWatcher::ReplyWatcher(WatchedReplies& watched, Run run, Changed changed)
    : watched_(watched),
      run_(std::move(run)),
      changed_(std::move(changed)),
      thread_([this] { loop(); }) {}

ReplyWatcher::~ReplyWatcher() {
  stop();
}

void ReplyWatcher::stop() {
  if (!stopping_.exchange(true)) {
    watched_.forget();
    // Wakes the wait for a change; other sleepers look once and sleep again.
    runtime::state_changed().ring();
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool ReplyWatcher::look_once() {
  // A reply that comes later than the call returns counts for the next look.
  auto found = std::make_shared<std::atomic<bool>>(false);
  for (auto& request : watched_.to_look_at()) {
    std::string command = request.command;
    run_(std::move(request), [this, command, found](Result<runtime::ReplyText> outcome) {
      if (auto number = watched_.looked(command, outcome)) {
        *found = true;
        changed_(command, *number);
      }
    });
  }
  return *found;
}

void ReplyWatcher::loop() {
  const runtime::Doorbell& changed = runtime::state_changed();
  auto period = LOOK_PERIOD;
  while (!stopping_ && watched_.wait_for_watched()) {
    const auto started = std::chrono::steady_clock::now();
    // Counted before the look, so a change while it runs is looked at next.
    // A look that rings itself (notices it derives) is followed by one more,
    // which finds them derived; LOOK_SPACING bounds how often that can be.
    const auto seen = changed.rings();
    const bool found = look_once();
    period = found ? LOOK_PERIOD : std::min(period * 2, LOOK_PERIOD_AT_REST);
    if (stopping_) break;
    if (changed.wait_after(seen, period)) period = LOOK_PERIOD;
    const auto next = started + LOOK_SPACING;
    if (!stopping_ && std::chrono::steady_clock::now() < next) std::this_thread::sleep_until(next);
  }
}

}  // namespace platform
