#include "platform/linux/watched_replies.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/linux/reply_watcher.hpp"
#include "runtime/state_version.hpp"

namespace {

using platform::PageRequest;
using platform::WatchedReplies;

PageRequest request(const std::string& command, bool releases = false) {
  json::Value args = json::Value::object();
  args["includeReleases"] = releases;
  return {command, args};
}

// A held reply as the holder hands it out: its number and the version it
// holds for.
runtime::ReplyText held(std::uint64_t number, std::uint64_t version) {
  runtime::ReplyText text("[" + std::to_string(number) + "]");
  text.held = number;
  text.version = version;
  return text;
}

TEST(WatchedReplies, LooksOnlyOnceTheVersionMovedAndTellsAChangeOnce) {
  WatchedReplies watched;
  watched.fetched(request("snapshot"), held(4, 10));
  EXPECT_TRUE(watched.to_look_at(10).empty());
  ASSERT_EQ(watched.to_look_at(11).size(), 1u);
  // The same reply, now holding for a newer version: nothing to tell, and
  // nothing to look at until the version moves again.
  EXPECT_EQ(watched.looked("snapshot", held(4, 11)), std::nullopt);
  EXPECT_TRUE(watched.to_look_at(11).empty());
  // Another reply: told once, under its version, and not looked at again
  // until the page has fetched.
  EXPECT_EQ(watched.looked("snapshot", held(5, 12)), 12u);
  EXPECT_TRUE(watched.to_look_at(99).empty());
  EXPECT_EQ(watched.looked("snapshot", held(6, 13)), std::nullopt);
  watched.fetched(request("snapshot"), held(6, 13));
  EXPECT_EQ(watched.to_look_at(14).size(), 1u);
}

TEST(WatchedReplies, AFailedLookCountsAsAChangeNewerThanTheCopy) {
  WatchedReplies watched;
  const auto version = runtime::state_version() + 5;
  watched.fetched(request("snapshot"), held(4, version));
  const auto told = watched.looked("snapshot", fail("Library busy."));
  ASSERT_TRUE(told);
  EXPECT_GT(*told, version);
  // The page's poll fails the same way and fetches nothing: nothing is looked
  // at, so every poll keeps asking the host.
  EXPECT_TRUE(watched.to_look_at(version + 100).empty());
}

TEST(WatchedReplies, EachCommandIsLookedAtWithTheArgumentsOfItsLastFetch) {
  WatchedReplies watched;
  watched.fetched(request("snapshot", true), held(1, 1));
  watched.fetched(request("launcher_update_status"), held(2, 1));
  watched.fetched(request("snapshot", false), held(3, 1));
  const auto looks = watched.to_look_at(2);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].command, "launcher_update_status");
  EXPECT_EQ(looks[1].command, "snapshot");
  EXPECT_EQ((*looks[1].args)["includeReleases"], false);
  watched.forget();
  EXPECT_TRUE(watched.to_look_at(2).empty());
  EXPECT_FALSE(watched.wait_for_watched());
}

// The watch thread against a reply that changes at every look, as the
// update card's percent does while a download runs. After each fetch of
// the page, the next change is told without anything else happening: the
// fetch itself was older than the state, so the thread looks at once, and
// between two tells it waits no longer than its spacing after each move.
// The wait goes through the watcher's pause, counted here rather than slept,
// so a watch that backed off while it kept finding changes fails however
// busy the machine is.
TEST(ReplyWatcher, ToldAgainAfterEveryFetchWhileTheReplyChangesAtEveryLook) {
  constexpr int ROUNDS = 20;
  constexpr std::chrono::milliseconds SPACING{250};
  WatchedReplies watched;
  std::mutex mutex;
  std::condition_variable told_cv;
  std::uint64_t looks = 0, told = 0;
  std::chrono::milliseconds paused{0};  // asked for since the last fetch
  watched.fetched(request("launcher_update_status"), held(1, runtime::state_version()));
  platform::ReplyWatcher watcher(
      watched,
      [&](PageRequest, platform::PageReply reply) {
        std::uint64_t look;
        {
          std::lock_guard lock(mutex);
          look = ++looks;
        }
        reply(held(100 + look, runtime::state_version()));
      },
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
    watched.fetched(request("launcher_update_status"), held(100 + round, fetched_at));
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
  watched.fetched(request("snapshot"), held(1, runtime::state_version()));
  platform::ReplyWatcher watcher(
      watched,
      [&](PageRequest, platform::PageReply reply) { reply(held(2, runtime::state_version())); },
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
