#include "app/held_replies.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/load_core_documents.hpp"
#include "app/page_request.hpp"
#include "app/snapshot.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "json/writer.hpp"
#include "launching/play_tracking.hpp"
#include "preparation/preparation_polling.hpp"
#include "runtime/state_version.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"

namespace {

constexpr std::int64_t NOW_MS = 1'750'000'000'000;

// A Core loaded from an empty data folder, put in as the page's commands
// find it, and the page's poll of the state through the entry both hosts use.
struct Fixture {
  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  runtime::SharedStore<runtime::Core> store;
  commands::Application application{{}};

  Fixture() {
    clock.set_unix_millis(NOW_MS);
    app::CoreLoadOptions options;
    options.clock = &clock;
    options.achievement_registry = &test_support::test_achievement_registry();
    auto core = app::load_core_documents(folder.path(), options);
    if (!core) throw std::runtime_error(core.error());
    store = runtime::make_shared_store(std::move(*core));
    application.states().put(commands::STORE_STATE, store);
  }

  runtime::Core& core() { return **store->lock(); }

  runtime::ReplyText poll(bool include_releases = false) {
    json::Value args = json::Value::object();
    args["includeReleases"] = include_releases;
    Result<runtime::ReplyText> got = fail("no answer");
    app::handle_page_request(application, {}, {"snapshot", args},
                             [&](Result<runtime::ReplyText> reply) { got = std::move(reply); });
    if (!got) throw std::runtime_error(got.error());
    return *got;
  }

  // The text written from the Core as it is now, never a held one.
  std::string written_now(bool include_releases = false) {
    auto core = store->lock();
    if (!core) throw std::runtime_error(core.error());
    auto text = json::write_text(
        app::copy_state_document(**core, include_releases, std::chrono::steady_clock::now()),
        json::Form::compact);
    if (!text) throw std::runtime_error(text.error());
    return *text;
  }
};

// Each change in the table is something the state document shows; each must
// move the state version, so the next poll is written anew and shows it.
// Without a change the poll is the held reply itself, under the same number.
TEST(HeldReplies, EveryChangeThePageSeesMovesTheVersionAndReachesTheNextPoll) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    bool releases_after = false;
    // The seconds a tick moves on follow the real clock the snapshot reads:
    // the poll is written anew, the text may still be the same.
    bool same_text_possible = false;
  };
  const auto job_of = [](std::uint64_t downloaded) {
    downloads::Job job;
    job.id = "job-1";
    job.game_id = "openmw";
    job.status = "downloading";
    job.downloaded = downloaded;
    job.total = 100;
    return std::vector<downloads::Job>{job};
  };
  const auto mono = [](Fixture& f) { return f.clock.monotonic_now(); };
  const Case cases[] = {
      {"a job's progress", [&](Fixture& f) { f.core().downloads.jobs.edit()[0].downloaded = 60; }},
      {"a game starts",
       [&](Fixture& f) { f.core().running_games.edit()["zeta"] = {.pid = 4, .started = mono(f)}; }},
      {"a tick while a game runs, whose seconds the page shows",
       [&](Fixture& f) { launching::account_tracked_games(f.core(), f.clock); }, false, true},
      {"a notice",
       [&](Fixture& f) { f.core().notifications.history.edit().seen.push_back("n-1"); }},
      {"a notification warning",
       [&](Fixture& f) { f.core().notifications.warning = "Notification history x"; }},
      {"the warning", [&](Fixture& f) { f.core().warning = "Could not save local data."; }},
      {"a preparation",
       [&](Fixture& f) {
         f.core().running_preparations.edit()["jak"] = {.pid = 9, .started = mono(f)};
       }},
      {"a library entry",
       [&](Fixture& f) {
         library::Entry entry;
         entry.game_id = "custom-1";
         entry.sha256 = std::string(64, 'a');
         f.core().library.entries.edit()["custom-1"] = entry;
       }},
      {"a setting",
       [&](Fixture& f) { f.core().preferences.document.edit().settings.density = "compact"; }},
      {"the progress scan", [&](Fixture& f) { f.core().automatic_progress.scanning = true; }},
      {"the cloud message",
       [&](Fixture& f) { f.core().automatic_progress.cloud_message = "Cloud saves paused."; }},
      {"asked with releases", [](Fixture&) {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.core().downloads.jobs = job_of(10);
    f.core().running_games.edit()["alpha"] = {.pid = 7, .started = f.clock.monotonic_now()};
    const auto before = f.poll();
    ASSERT_NE(before.held, 0u);
    // Unchanged, the reply is the text held itself, handed out without a copy.
    const auto again = f.poll();
    EXPECT_TRUE(again.same_text(before));
    EXPECT_EQ(again.held, before.held);

    const auto version = runtime::state_version();
    c.change(f);
    if (!c.releases_after) EXPECT_GT(runtime::state_version(), version);
    const auto after = f.poll(c.releases_after);
    if (!c.same_text_possible) {
      EXPECT_NE(after.str(), before.str());
      EXPECT_NE(after.held, before.held);
    }
    if (!c.releases_after) EXPECT_GT(after.version, before.version);
    EXPECT_EQ(after.str(), f.written_now(c.releases_after));
  }
}

// What the background threads do at rest changes nothing the page sees: a
// tick with no game and no preparation leaves the version, and the poll after
// it is the held reply without the snapshot running again.
TEST(HeldReplies, TicksAtRestLeaveTheVersionWhereItIs) {
  Fixture f;
  const auto first = f.poll();
  const auto version = runtime::state_version();
  launching::account_tracked_games(f.core(), f.clock);
  preparation::settle_preparations(f.core(), f.clock);
  EXPECT_EQ(runtime::state_version(), version);
  const auto again = f.poll();
  EXPECT_TRUE(again.same_text(first));
  EXPECT_EQ(again.version, first.version);
}

// A reply made from an older state than the one held already, as a slow
// call that started before a quicker one, is handed on but never held.
TEST(HeldReplies, AnOlderReplyNeverDisplacesANewerOne) {
  app::HeldReplies held;
  const platform::PageRequest request{"snapshot", json::Value::object()};
  const auto newer = held.hold(request, 20, runtime::ReplyText("[2]"));
  const auto older = held.hold(request, 10, runtime::ReplyText("[1]"));
  EXPECT_EQ(older.held, 0u);
  EXPECT_EQ(older.version, 10u);
  ASSERT_TRUE(held.current(request, 20));
  EXPECT_TRUE(held.current(request, 20)->same_text(newer));
  EXPECT_FALSE(held.current(request, 21));
  // The same text again keeps its number and holds for the newer version.
  const auto same = held.hold(request, 21, runtime::ReplyText("[2]"));
  EXPECT_EQ(same.held, newer.held);
  EXPECT_EQ(same.version, 21u);
}

}  // namespace
