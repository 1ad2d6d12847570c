#include "platform/linux/watched_replies.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include "platform/linux/reply_watcher.hpp"
#include "runtime/shared.hpp"

namespace {

using platform::PageRequest;
using platform::WatchedReplies;

PageRequest request(const std::string& command, bool releases = false) {
  json::Value args = json::Value::object();
  args["includeReleases"] = releases;
  return {command, args};
}

TEST(WatchedReplies, ALookTellsAChangeOnceAndTheFetchThatFollowsKeepsItsNumber) {
  WatchedReplies watched;
  const runtime::ReplyText first("[1]");
  const auto held = watched.fetched(request("snapshot"), first);
  ASSERT_EQ(watched.to_look_at().size(), 1u);
  // The very same text, or equal bytes: nothing to tell.
  EXPECT_EQ(watched.looked("snapshot", first), std::nullopt);
  EXPECT_EQ(watched.looked("snapshot", runtime::ReplyText("[1]")), std::nullopt);
  // Another text: told once, under a newer number, and not looked at again
  // until the page has fetched.
  const auto told = watched.looked("snapshot", runtime::ReplyText("[2]"));
  ASSERT_TRUE(told);
  EXPECT_GT(*told, held);
  EXPECT_TRUE(watched.to_look_at().empty());
  EXPECT_EQ(watched.looked("snapshot", runtime::ReplyText("[3]")), std::nullopt);
  // The page fetches the text the look found: its copy stands under that number.
  EXPECT_EQ(watched.fetched(request("snapshot"), runtime::ReplyText("[2]")), *told);
  EXPECT_EQ(watched.to_look_at().size(), 1u);
  // A fetch that finds yet another text numbers it anew.
  EXPECT_GT(watched.fetched(request("snapshot"), runtime::ReplyText("[4]")), *told);
}

TEST(WatchedReplies, AFailedLookCountsAsAChange) {
  WatchedReplies watched;
  const auto held = watched.fetched(request("snapshot"), runtime::ReplyText("[1]"));
  const auto told = watched.looked("snapshot", fail("Library busy."));
  ASSERT_TRUE(told);
  EXPECT_GT(*told, held);
  // The page's poll fails the same way and fetches nothing: nothing is looked
  // at, so every poll keeps asking the host.
  EXPECT_TRUE(watched.to_look_at().empty());
  // Once it reads again, the same text is current under the told number.
  EXPECT_EQ(watched.fetched(request("snapshot"), runtime::ReplyText("[1]")), *told);
}

TEST(WatchedReplies, ALookThatRanBehindAFetchNeverLeavesAnOlderCopyTrusted) {
  WatchedReplies watched;
  watched.fetched(request("snapshot"), runtime::ReplyText("[0]"));
  // A look reads the old state while a fetch reads the new one and lands first.
  const auto fetched = watched.fetched(request("snapshot"), runtime::ReplyText("[1]"));
  const auto told = watched.looked("snapshot", runtime::ReplyText("[0]"));
  ASSERT_TRUE(told);
  EXPECT_GT(*told, fetched);  // the page asks again rather than trust either
  EXPECT_GT(watched.fetched(request("snapshot"), runtime::ReplyText("[1]")), *told);
}

TEST(WatchedReplies, EachCommandIsLookedAtWithTheArgumentsOfItsLastFetch) {
  WatchedReplies watched;
  watched.fetched(request("snapshot", true), runtime::ReplyText("[1]"));
  watched.fetched(request("launcher_update_status"), runtime::ReplyText("{}"));
  watched.fetched(request("snapshot", false), runtime::ReplyText("[1]"));
  const auto looks = watched.to_look_at();
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].command, "launcher_update_status");
  EXPECT_EQ(looks[1].command, "snapshot");
  EXPECT_EQ((*looks[1].args)["includeReleases"], false);
  watched.forget();
  EXPECT_TRUE(watched.to_look_at().empty());
  EXPECT_FALSE(watched.wait_for_watched());
}

// The watcher thread, with the page's request answered from a text the test
// sets: a change rung on the documents' bell is told without waiting for the
// period, and a look that finds the same text tells nothing.
TEST(ReplyWatcher, TellsAChangeAsSoonAsTheDocumentsRing) {
  WatchedReplies watched;
  std::mutex mutex;
  runtime::ReplyText current("[1]");
  int looks = 0;
  std::promise<std::uint64_t> told;
  watched.fetched(request("snapshot"), current);
  platform::ReplyWatcher watcher(
      watched,
      [&](PageRequest, platform::PageReply reply) {
        runtime::ReplyText text;
        {
          std::lock_guard lock(mutex);
          ++looks;
          text = current;
        }
        reply(text);
      },
      [&](const std::string& command, std::uint64_t number) {
        EXPECT_EQ(command, "snapshot");
        told.set_value(number);
      });
  {
    std::lock_guard lock(mutex);
    current = runtime::ReplyText("[2]");
  }
  runtime::state_changed().ring();
  auto number = told.get_future();
  ASSERT_EQ(number.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_GT(number.get(), 0u);
  watcher.stop();
  std::lock_guard lock(mutex);
  EXPECT_GE(looks, 1);
}

}  // namespace
