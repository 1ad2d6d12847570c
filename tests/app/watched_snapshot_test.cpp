// The window's watch on the page's polls with the real state document: a
// change that rings the documents' bell and one that rings nothing both reach
// the page as a told change, and an unchanged state is known again without
// a change being told.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>

#include "app/load_core_documents.hpp"
#include "app/snapshot.hpp"
#include "library/library_entries.hpp"
#include "platform/linux/reply_watcher.hpp"
#include "platform/linux/watched_replies.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"

namespace {

struct Watch {
  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  runtime::SharedStore<runtime::Core> store;
  platform::WatchedReplies watched;
  std::mutex mutex;
  std::condition_variable looked;
  std::promise<void> told;
  int looks = 0;
  int changes = 0;

  Watch() {
    clock.set_unix_millis(1'750'000'000'000);
    app::CoreLoadOptions options;
    options.clock = &clock;
    options.achievement_registry = &test_support::test_achievement_registry();
    auto core = app::load_core_documents(folder.path(), options);
    if (!core) throw std::runtime_error(core.error());
    store = runtime::make_shared_store(std::move(*core));
  }

  runtime::Core& core() { return **store->lock(); }

  platform::PageRequest poll() {
    json::Value args = json::Value::object();
    args["includeReleases"] = false;
    return {"snapshot", args};
  }

  // The page's own fetch, as the window's host records it.
  void fetch() {
    auto text = app::snapshot(*store, false, clock);
    ASSERT_TRUE(text) << text.error();
    watched.fetched(poll(), *text);
  }

  platform::ReplyWatcher start() {
    return platform::ReplyWatcher(
        watched,
        [this](platform::PageRequest, platform::PageReply reply) {
          auto text = app::snapshot(*store, false, clock);
          reply(text);
          {
            std::lock_guard lock(mutex);
            ++looks;
          }
          looked.notify_all();
        },
        [this](const std::string&, std::uint64_t) {
          std::lock_guard lock(mutex);
          if (++changes == 1) told.set_value();
        });
  }

  // Until the thread has made its first look, so a change comes after it.
  void after_first_look() {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(looked.wait_for(lock, std::chrono::seconds(60), [&] { return looks > 0; }));
  }

  bool heard_a_change() {
    return told.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  }
};

TEST(WatchedSnapshot, AChangeThatRingsReachesThePage) {
  Watch w;
  w.fetch();
  auto watcher = w.start();
  w.after_first_look();
  library::Entry entry;
  entry.game_id = "custom-1";
  entry.sha256 = std::string(64, 'a');
  w.core().library.entries.edit()["custom-1"] = entry;
  EXPECT_TRUE(w.heard_a_change());
  watcher.stop();
}

TEST(WatchedSnapshot, AChangeThatRingsNothingReachesThePageOnTheTimer) {
  Watch w;
  w.fetch();
  auto watcher = w.start();
  w.after_first_look();
  w.core().warning = "Could not save local data.";
  EXPECT_TRUE(w.heard_a_change());
  watcher.stop();
}

TEST(WatchedSnapshot, AnUnchangedStateIsKnownAgain) {
  Watch w;
  w.fetch();
  // Two looks by hand, as the thread makes them: the kept text comes back.
  for (int look = 0; look < 2; ++look)
    EXPECT_EQ(w.watched.looked("snapshot", app::snapshot(*w.store, false, w.clock)), std::nullopt);
}

}  // namespace
