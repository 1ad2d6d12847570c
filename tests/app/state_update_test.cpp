#include "app/state_update.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/load_core_documents.hpp"
#include "app/page_request.hpp"
#include "commands/core_state.hpp"
#include "commands/maintenance_ticker.hpp"
#include "json/reader.hpp"
#include "launching/game_launch.hpp"
#include "launching/tracked_children.hpp"
#include "library/executable_import.hpp"
#include "notifications/notice_refresh.hpp"
#include "platform/linux/reply_watcher.hpp"
#include "platform/linux/watched_replies.hpp"
#include "runtime/state_version.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"
#include "support/state_merge.hpp"

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t NOW_MS = 1'750'000'000'000;

// A Core with a few of each record, so that a change of one shows whether
// only that one is sent.
struct Fixture {
  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  runtime::SharedStore<runtime::Core> store;
  commands::Application application{services()};

  Fixture() {
    clock.set_unix_millis(NOW_MS);
    app::CoreLoadOptions options;
    options.clock = &clock;
    options.achievement_registry = &test_support::test_achievement_registry();
    auto core = app::load_core_documents(folder.path(), options);
    if (!core) throw std::runtime_error(core.error());
    store = runtime::make_shared_store(std::move(*core));
    application.states().put(commands::STORE_STATE, store);
    fill();
    // The notices the records give, as the launcher derives them before the
    // page's first read.
    (void)notifications::refresh_notifications(*store, NOW_MS);
  }

  commands::Application::Services services() {
    commands::Application::Services with_clock;
    with_clock.clock = &clock;
    return with_clock;
  }

  void fill() {
    auto& c = core();
    auto& entries = c.library.entries.edit();
    auto& jobs = c.downloads.jobs.edit();
    auto& history = c.notifications.history.edit();
    auto& preferences = c.preferences.document.edit();
    for (int i = 0; i < 5; ++i) {
      const std::string id = "custom-" + std::to_string(i);
      library::Entry entry;
      entry.game_id = id;
      entry.title = "Game " + std::to_string(i);
      entry.sha256 = std::string(64, 'a');
      entries[id] = entry;
      downloads::Job job;
      job.id = "job-" + std::to_string(i);
      job.game_id = id;
      job.status = "downloading";
      job.downloaded = 10;
      job.total = 100;
      jobs.push_back(job);
      notifications::Notice notice;
      notice.id = std::string(63, 'a') + std::to_string(i);
      notice.category = "downloads";
      notice.game_id = id;
      notice.title = "Done";
      history.items.push_back(notice);
      history.seen.push_back(notice.id);
      preferences.games[id].notes = "note " + std::to_string(i);
      preferences.collections.push_back(
          {"collection-" + std::to_string(i), "C" + std::to_string(i), "mint", {}});
    }
    catalogue::ReleaseInfo release;
    release.game_id = "custom-1";
    release.release_id = 4;
    c.releases.releases.edit()["custom-1"] = release;
    c.running_games.edit()["custom-3"] = {.pid = 4, .started = clock.monotonic_now() - 500ms};
  }

  runtime::Core& core() { return **store->lock(); }

  json::Value call(const char* command, json::Value args) {
    Result<runtime::ReplyText> got = fail("no answer");
    app::handle_page_request(application, {}, {command, std::move(args)},
                             [&](Result<runtime::ReplyText> reply) { got = std::move(reply); });
    if (!got) throw std::runtime_error(got.error());
    auto value = json::parse(got->str());
    if (!value) throw std::runtime_error(value.error());
    return *value;
  }

  // What a caller that holds nothing reads.
  json::Value whole(bool include_releases) {
    return call("snapshot", {{"includeReleases", include_releases}});
  }
};

// A page as it keeps itself current: it says what it holds and merges what
// it is sent.
struct Page {
  Fixture& f;
  std::optional<json::Value> state;
  std::string run;
  std::uint64_t version = 0;

  json::Value read(bool include_releases = false) {
    json::Value holds = json::Value::object();
    if (state) holds = {{"run", run}, {"version", version}};
    auto update = f.call("snapshot", {{"includeReleases", include_releases}, {"holds", holds}});
    if (!update["since"].is_null() && update["since"] != version)
      throw std::runtime_error("changes to a state the page does not hold");
    state = test_support::merge_state_update(state, update);
    run = update["run"];
    version = update["version"];
    return update;
  }
};

std::size_t steps_of(const json::Value& update) {
  return update["since"].is_null() ? 0 : update["changes"].size();
}

// Each change is one the page sees. After it, the page's next read is sent
// only the steps that change shows — as many as the row says, of a record
// that changed only its members that changed (the first step's path, where
// the row names one) — and the state the page makes of them is the one a
// whole read shows.
TEST(StateUpdates, AfterEveryChangeThePageHoldsWhatAWholeReadShowsAndIsSentOnlyWhatMoved) {
  const auto mono = [](Fixture& f) { return f.clock.monotonic_now(); };
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    std::size_t steps;
    bool with_releases = false;
    const char* first_path = nullptr;
  };
  const Case cases[] = {
      {"an edit through a command",
       [](Fixture& f) {
         auto value = json::Value::object();
         value["favorite"] = true;
         value["notes"] = "note 2";
         f.call("set_game_preferences", {{"gameId", "custom-2"}, {"value", value}});
       },
       1, false, R"(["preferences","games","custom-2","favorite"])"},
      {"a game starts",
       [&](Fixture& f) {
         f.core().running_games.edit()["custom-4"] = {.pid = 5, .started = mono(f)};
       },
       1},
      {"a running game's next whole second",
       [](Fixture& f) {
         f.clock.advance(1s);
         (void)commands::show_clock_views(f.core(), f.clock);
       },
       1},
      {"a job's progress", [](Fixture& f) { f.core().downloads.jobs.edit()[2].downloaded = 60; }, 1,
       false, R"(["downloads",{"id":"job-2"},"downloaded"])"},
      {"a job ends and another goes",
       [](Fixture& f) {
         auto& jobs = f.core().downloads.jobs.edit();
         jobs[1].status = "complete";
         jobs.erase(jobs.begin() + 3);
       },
       2},
      {"a job queued first",
       [](Fixture& f) {
         auto& jobs = f.core().downloads.jobs.edit();
         downloads::Job job = jobs[0];
         job.id = "job-new";
         jobs.insert(jobs.begin(), job);
       },
       2},
      {"a notice",
       [](Fixture& f) {
         auto& history = f.core().notifications.history.edit();
         notifications::Notice notice = history.items[0];
         notice.id = std::string(64, 'b');
         history.items.insert(history.items.begin(), notice);
         history.seen.push_back(notice.id);
       },
       3},
      {"a notice read",
       [](Fixture& f) { f.core().notifications.history.edit().items[4].read_at = 9; }, 1, false,
       R"(["notifications","items",{"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa4"},"readAt"])"},
      {"an entry removed", [](Fixture& f) { f.core().library.entries.edit().erase("custom-1"); },
       1},
      {"an entry added",
       [](Fixture& f) {
         library::Entry entry = f.core().library.entries.at("custom-4");
         entry.game_id = "custom-9";
         f.core().library.entries.edit()["custom-9"] = entry;
       },
       1},
      {"an entry added between others",
       [](Fixture& f) {
         library::Entry entry = f.core().library.entries.at("custom-4");
         entry.game_id = "custom-10";
         f.core().library.entries.edit()["custom-10"] = entry;
       },
       2},
      {"an uninstall runs",
       [](Fixture& f) { f.core().file_work.edit()["custom-0"] = core::FileWork::uninstall; }, 1},
      {"a document replaced whole",
       [](Fixture& f) {
         preferences::PreferencesDocument document = f.core().preferences.document;
         document.games.erase("custom-0");
         document.games["custom-7"].pinned = true;
         document.settings.density = "compact";
         std::swap(document.collections[0], document.collections[4]);
         f.core().preferences.document = std::move(document);
       },
       4},
      {"the same document again",
       [](Fixture& f) {
         f.core().preferences.document =
             preferences::PreferencesDocument(f.core().preferences.document);
       },
       0},
      {"a notification warning",
       [](Fixture& f) { f.core().notifications.warning = "Notification history x"; }, 1},
      {"the warning", [](Fixture& f) { f.core().warning = "Could not save local data."; }, 1},
      {"a preparation",
       [&](Fixture& f) {
         f.core().running_preparations.edit()["jak"] = {.pid = 9, .started = mono(f)};
       },
       1},
      {"the progress scan", [](Fixture& f) { f.core().automatic_progress.scanning = true; }, 1},
      {"the cloud message",
       [](Fixture& f) { f.core().automatic_progress.cloud_message = "Cloud saves paused."; }, 1},
      {"a release found, read with releases",
       [](Fixture& f) {
         catalogue::ReleaseInfo release;
         release.game_id = "custom-2";
         release.release_id = 5;
         f.core().releases.releases.edit()["custom-2"] = release;
       },
       1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    Page page{f};
    ASSERT_TRUE(page.read(true)["since"].is_null());
    const auto held = page.version;
    c.change(f);
    const auto update = page.read(c.with_releases);
    EXPECT_EQ(update["since"], held);
    EXPECT_EQ(steps_of(update), c.steps) << update["changes"].dump();
    if (c.first_path && steps_of(update) > 0)
      EXPECT_EQ(update["changes"][0][1].dump(), c.first_path);
    EXPECT_EQ(*page.state, f.whole(true));
  }
}

// Nothing moved: the page is told so by its own version, and the Core's lock
// is not taken (a poisoned one would refuse).
TEST(StateUpdates, APageThatHoldsTheNewestStateIsToldNothingMoved) {
  Fixture f;
  Page page{f};
  page.read(true);
  const auto held = page.version;
  f.store->poison();
  const auto update = page.read();
  EXPECT_EQ(update.dump(), R"({"run":")" + page.run + R"(","version":)" + std::to_string(held) +
                               R"(,"since":)" + std::to_string(held) + R"(,"changes":[]})");
}

// The release map is the largest part: a read without it says nothing of it,
// and the page keeps its map; a later read with it is sent what moved since
// the map the page holds, not since its last read.
TEST(StateUpdates, AReadWithReleasesSendsWhatMovedInTheMapThePageHolds) {
  Fixture f;
  Page page{f};
  page.read(false);  // a first read without releases: the Core knows no map of the page's
  auto update = page.read(true);
  ASSERT_EQ(update["changes"].size(), 1u);
  EXPECT_EQ(update["changes"][0][1], json::Value::array({"releases"}));
  EXPECT_EQ(*page.state, f.whole(true));

  catalogue::ReleaseInfo release;
  release.game_id = "custom-3";
  f.core().releases.releases.edit()["custom-3"] = release;
  f.core().warning = "w";
  EXPECT_EQ(page.read(false)["changes"].size(), 1u);  // the warning alone
  EXPECT_EQ(page.read(true)["changes"].size(), 1u);   // the one release
  EXPECT_EQ(*page.state, f.whole(true));
}

// A page the Core cannot answer from what it keeps is sent the whole state:
// one whose launcher was started again under it, one whose state the Core no
// longer keeps, one that says it holds a version never sent.
TEST(StateUpdates, APageTheCoreCannotAnswerIsSentTheWholeState) {
  struct Case {
    const char* name;
    std::function<void(Fixture&, Page&)> before;
  };
  const Case cases[] = {
      {"a launcher started again", [](Fixture&, Page& page) { page.run = "0123456789abcdef"; }},
      {"a version no longer kept",
       [](Fixture& f, Page&) {
         for (std::size_t i = 0; i <= app::SentStates::KEPT; ++i) {
           f.core().warning = "w" + std::to_string(i);
           Page other{f};
           other.read();
           other.read();
         }
       }},
      {"a version never sent", [](Fixture&, Page& page) { page.version += 1000; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    Page page{f};
    page.read(true);
    c.before(f, page);
    f.core().downloads.jobs.edit()[0].downloaded = 50;
    const auto update = page.read(true);
    EXPECT_TRUE(update["since"].is_null());
    EXPECT_EQ(update["run"], app::state_run());
    EXPECT_EQ(*page.state, f.whole(true));
  }
}

// The seconds of two running games and a preparation, started at different
// fractions of a second, at every poll a tenth of a second apart: asked of
// the host by a whole read, and as the window's page holds them, merging
// what it reads when the window's watch tells it the state moved. The clock
// is the test's, and the maintenance ticker runs on it as the launcher runs
// it.
TEST(StateUpdates, SecondsThatFollowTheClockAreOnTimeAtEveryPoll) {
  constexpr std::uint32_t EXTRACTOR_PID = 3'900'000'001u;
  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  clock.set_unix_millis(NOW_MS);
  app::CoreLoadOptions options;
  options.clock = &clock;
  options.achievement_registry = &test_support::test_achievement_registry();
  auto loaded = app::load_core_documents(folder.path(), options);
  ASSERT_TRUE(loaded) << loaded.error();
  test_support::write_file(folder.outside() / "run.sh", "#!/bin/sh\n", true);
  for (const char* id : {"custom-1", "custom-2"}) {
    auto added = library::import_local_executable(loaded->library, id, "Game",
                                                  folder.outside() / "run.sh", NOW_MS, {});
    ASSERT_TRUE(added) << added.error();
  }
  auto store = runtime::make_shared_store(std::move(*loaded));
  commands::Application::Services services;
  services.clock = &clock;
  auto application = std::make_unique<commands::Application>(services);
  application->states().put(commands::STORE_STATE, store);
  std::thread ticker([weak = runtime::WeakStore<runtime::Core>(store), &clock] {
    commands::run_maintenance_ticker(
        weak, {&clock, &clock,
               [&clock](std::chrono::steady_clock::time_point at) { clock.sleep_until(at); }});
  });

  test_support::FakeSpawner spawner;
  const launching::LaunchServices launch{&spawner, &clock,
                                         [](std::string_view) { return std::nullopt; }};
  const auto start_game = [&](const char* id) {
    auto pid = store->with_lock(
        [&](runtime::Core& core) { return launching::start_tracked_game(core, id, launch); });
    ASSERT_TRUE(pid) << pid.error();
  };
  start_game("custom-1");
  clock.advance(300ms);
  ASSERT_TRUE(store->with_lock([&](runtime::Core& core) {
    launching::hold_tracked_child(std::make_unique<test_support::FakeChild>(
        EXTRACTOR_PID, std::make_shared<test_support::FakeChild::State>()));
    core.running_preparations.edit()["jak"] = {.pid = EXTRACTOR_PID,
                                               .started = clock.monotonic_now()};
  }));
  runtime::state_changed().ring();
  clock.advance(200ms);
  start_game("custom-2");

  const auto ask = [&](json::Value args) {
    Result<runtime::ReplyText> got = fail("no answer");
    app::handle_page_request(*application, {}, {"snapshot", std::move(args)},
                             [&](Result<runtime::ReplyText> reply) { got = std::move(reply); });
    if (!got) throw std::runtime_error(got.error());
    auto value = json::parse(got->str());
    if (!value) throw std::runtime_error(value.error());
    return std::pair{*value, got->version};
  };

  // The window's watch, telling as soon as the version moves, and the page.
  platform::WatchedReplies watched;
  std::mutex mutex;
  std::uint64_t told = 0;  // the newest version the page was told of
  platform::ReplyWatcher watcher(
      watched,
      [&](const std::string&, std::uint64_t version) {
        std::lock_guard lock(mutex);
        told = std::max(told, version);
      },
      0ms);
  std::optional<json::Value> held;
  std::uint64_t held_version = 0;
  const auto page_read = [&] {
    json::Value holds = json::Value::object();
    if (held) holds = {{"run", app::state_run()}, {"version", held_version}};
    auto [update, version] = ask({{"includeReleases", false}, {"holds", holds}});
    held = test_support::merge_state_update(held, update);
    held_version = update["version"];
    watched.fetched("snapshot", version);
  };
  page_read();
  const auto page_poll = [&] {
    // Once the watch has told of the state as it stands, or there is nothing
    // to tell, the page's poll is what it holds, read anew when it was told
    // of a move.
    const auto now = runtime::state_version();
    const auto deadline = test_support::hang_deadline();
    const auto told_of = [&] {
      std::lock_guard lock(mutex);
      return told;
    };
    while (held_version < now && told_of() < now && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    if (told_of() > held_version) page_read();
    return *held;
  };

  const auto seconds_shown = [](const json::Value& state) {
    std::map<std::string, std::uint64_t> shown;
    for (const auto& game : state["running"])
      shown[game["gameId"].get<std::string>()] = game["seconds"].get<std::uint64_t>();
    for (const auto& item : state["preparations"])
      shown[item["gameId"].get<std::string>()] = item["seconds"].get<std::uint64_t>();
    return shown;
  };
  std::vector<std::string> late;
  for (std::uint64_t at_ms = 600; at_ms <= 5'400; at_ms += 100) {
    clock.advance(100ms);
    ASSERT_TRUE(clock.wait_for_sleeper());
    const std::map<std::string, std::uint64_t> elapsed = {{"custom-1", at_ms / 1000},
                                                          {"custom-2", (at_ms - 500) / 1000},
                                                          {"jak", (at_ms - 300) / 1000}};
    if (seconds_shown(ask({{"includeReleases", false}}).first) != elapsed)
      late.push_back("the host's at " + std::to_string(at_ms));
    if (seconds_shown(page_poll()) != elapsed)
      late.push_back("the page's at " + std::to_string(at_ms));
  }
  EXPECT_EQ(late, std::vector<std::string>{});

  watcher.stop();
  ASSERT_TRUE(store->with_lock([](runtime::Core& core) {
    for (const auto& [game_id, record] : core.running_games)
      launching::release_tracked_child(record.pid);
  }));
  launching::release_tracked_child(EXTRACTOR_PID);
  application.reset();
  store.reset();
  // The ticker, asleep on the test's clock, wakes to find the Core gone.
  clock.advance(1h);
  ticker.join();
}

}  // namespace
