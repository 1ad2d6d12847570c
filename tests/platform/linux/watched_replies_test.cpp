#include "platform/linux/watched_replies.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/reply_watcher.hpp"
#include "runtime/state_version.hpp"

namespace {

using platform::WatchedReplies;

TEST(WatchedReplies, TellsOnceTheStateMovedPastTheReplyAndOnceOnly) {
  WatchedReplies watched;
  watched.fetched("snapshot", 10);
  EXPECT_TRUE(watched.moved_past(10).empty());
  EXPECT_EQ(watched.moved_past(11), std::vector<std::string>{"snapshot"});
  // Told: nothing more until the page has fetched again.
  EXPECT_TRUE(watched.moved_past(99).empty());
  watched.fetched("snapshot", 13);
  EXPECT_TRUE(watched.moved_past(13).empty());
  EXPECT_EQ(watched.moved_past(14), std::vector<std::string>{"snapshot"});
}

// Two reads on their way at once: the one made before the other comes back
// last, and leaves the watch at the newer one's version.
TEST(WatchedReplies, AReplyOlderThanTheOneFetchedLeavesTheWatchAsItIs) {
  WatchedReplies watched;
  watched.fetched("snapshot", 20);
  watched.fetched("snapshot", 15);
  EXPECT_TRUE(watched.moved_past(20).empty());
  // Once told, even an older reply is a fetch: the page asked again.
  EXPECT_EQ(watched.moved_past(21).size(), 1u);
  watched.fetched("snapshot", 15);
  EXPECT_EQ(watched.moved_past(16).size(), 1u);
}

TEST(WatchedReplies, EachCommandIsToldOnItsOwnAndNothingOnceForgotten) {
  WatchedReplies watched;
  watched.fetched("snapshot", 3);
  watched.fetched("launcher_update_status", 1);
  EXPECT_EQ(watched.moved_past(2), std::vector<std::string>{"launcher_update_status"});
  EXPECT_EQ(watched.moved_past(4), std::vector<std::string>{"snapshot"});
  watched.fetched("snapshot", 4);
  watched.forget();
  EXPECT_TRUE(watched.moved_past(9).empty());
  EXPECT_FALSE(watched.wait_for_watched());
}

// The watch thread against a state that moves while the page fetches, as it
// does while a download runs. After each fetch of the page, the next move is
// told without anything else happening: the fetch itself was older than the
// state, so the thread looks at once, and between two tells it waits no
// longer than its spacing after each move.
// The wait goes through the watcher's pause, counted here rather than slept,
// so a watch that backed off while it kept finding changes fails however
// busy the machine is.
TEST(ReplyWatcher, ToldAgainAfterEveryFetchWhileTheStateMoves) {
  constexpr int ROUNDS = 20;
  constexpr std::chrono::milliseconds SPACING{250};
  WatchedReplies watched;
  std::mutex mutex;
  std::condition_variable told_cv;
  std::uint64_t told = 0;
  std::chrono::milliseconds paused{0};  // asked for since the last fetch
  watched.fetched("launcher_update_status", runtime::state_version());
  platform::ReplyWatcher watcher(
      watched,
      [&](const std::string& command, std::uint64_t) {
        EXPECT_EQ(command, "launcher_update_status");
        {
          std::lock_guard lock(mutex);
          ++told;
        }
        told_cv.notify_all();
      },
      SPACING,
      [&](std::chrono::milliseconds wait) {
        std::lock_guard lock(mutex);
        paused += wait;
      });
  runtime::next_state_version();
  for (int round = 1; round <= ROUNDS; ++round) {
    std::unique_lock lock(mutex);
    // Only a bound on a hung watch; what the round may cost is the pause.
    ASSERT_TRUE(told_cv.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return told >= std::uint64_t(round); }))
        << "round " << round;
    // Each round rings twice (the move below and the fetch of a reply older
    // than the state), and each ring may cost the watch one spacing.
    EXPECT_LE(paused, 2 * SPACING) << "round " << round;
    paused = std::chrono::milliseconds{0};
    lock.unlock();
    // The state moves on while the page fetches the reply it was told of.
    const auto fetched_at = runtime::state_version();
    runtime::next_state_version();
    watched.fetched("launcher_update_status", fetched_at);
  }
  watcher.stop();
  std::lock_guard lock(mutex);
  EXPECT_GE(told, std::uint64_t(ROUNDS));
}

// The watch lets a burst of moves settle before it looks; a running game's
// next whole second is no burst, and is looked at and told at once, however
// long the settling.
TEST(ReplyWatcher, TheNextWholeSecondIsToldWithoutWaitingForABurstToSettle) {
  WatchedReplies watched;
  std::mutex mutex;
  std::condition_variable told_cv;
  int told = 0;
  watched.fetched("snapshot", runtime::state_version());
  platform::ReplyWatcher watcher(
      watched,
      [&](const std::string&, std::uint64_t) {
        {
          std::lock_guard lock(mutex);
          ++told;
        }
        told_cv.notify_all();
      },
      std::chrono::hours(1));
  // Asleep until the version moves, having looked at the state as it was.
  while (runtime::version_moved().sleepers() == 0) std::this_thread::yield();
  // As the maintenance ticker shows a game's next second: the version, then
  // the ring that says what the move was.
  runtime::next_state_version();
  runtime::seconds_moved().ring();
  std::unique_lock lock(mutex);
  EXPECT_TRUE(told_cv.wait_for(lock, std::chrono::seconds(60), [&] { return told == 1; }));
  lock.unlock();
  watcher.stop();
}

}  // namespace
