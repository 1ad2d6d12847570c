#include "app/snapshot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/held_replies.hpp"
#include "app/load_core_documents.hpp"
#include "app/page_request.hpp"
#include "catalogue/ensure_known_game.hpp"
#include "commands/core_state.hpp"
#include "commands/maintenance_ticker.hpp"
#include "downloads/download_queue.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "launching/game_launch.hpp"
#include "launching/play_tracking.hpp"
#include "launching/tracked_children.hpp"
#include "library/executable_import.hpp"
#include "library/library_entries.hpp"
#include "platform/linux/reply_watcher.hpp"
#include "platform/linux/watched_replies.hpp"
#include "preparation/preparation_polling.hpp"
#include "runtime/state_version.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/hang_guard.hpp"
#include "support/held_uninstall.hpp"
#include "support/launch_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

constexpr std::int64_t NOW_MS = 1'750'000'000'000;

std::vector<std::string> keys_of(const json::Value& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json::members(object)) keys.push_back(key);
  return keys;
}

struct Fixture {
  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  runtime::SharedStore<runtime::Core> store;
  // The Core put in as the page's commands find it, read with the clock.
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
  }

  commands::Application::Services services() {
    commands::Application::Services with_clock;
    with_clock.clock = &clock;
    return with_clock;
  }

  // The page's poll of the state through the entry both hosts use.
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
    auto text =
        json::write_text(app::copy_state_document(**core, include_releases, clock.monotonic_now()),
                         json::Form::compact);
    if (!text) throw std::runtime_error(text.error());
    return *text;
  }

  runtime::Core& core() { return **store->lock(); }

  json::Value take(std::optional<bool> include_releases) {
    auto text = app::snapshot(*store, include_releases, clock);
    if (!text) throw std::runtime_error(text.error());
    auto value = json::parse(text->str());
    if (!value) throw std::runtime_error(value.error());
    return *value;
  }
};

TEST(Snapshot, WritesTheStateDocumentKeysInOrder) {
  Fixture f;
  const auto state = f.take(true);
  EXPECT_EQ(keys_of(state),
            (std::vector<std::string>{"notifications", "notificationWarning", "automaticProgress",
                                      "entries", "preferences", "running", "downloads", "releases",
                                      "warning", "storage", "preparations"}));
  EXPECT_EQ(keys_of(state["notifications"]),
            (std::vector<std::string>{"version", "initialized", "seen", "items", "enabled"}));
  EXPECT_EQ(
      keys_of(state["automaticProgress"]),
      (std::vector<std::string>{"unlocked", "sources", "status", "scanning", "cloudMessage"}));
  // Without warnings: "" and null; with nothing running: [].
  EXPECT_EQ(state["warning"], "");
  EXPECT_TRUE(state["notificationWarning"].is_null());
  EXPECT_EQ(state["running"], json::Value::array());
  EXPECT_EQ(state["preparations"], json::Value::array());
  EXPECT_EQ(state["storage"], f.folder.path().string());
}

TEST(Snapshot, ReleasesAreNullOnlyWhenAskedWithout) {
  Fixture f;
  catalogue::ReleaseInfo release;
  release.game_id = "zz-only-here";
  release.release_id = 4;
  f.core().releases.releases.edit()["zz-only-here"] = release;

  EXPECT_TRUE(f.take(false)["releases"].is_null());
  for (std::optional<bool> include : {std::optional<bool>(true), std::optional<bool>()}) {
    const auto releases = f.take(include)["releases"];
    ASSERT_TRUE(releases.is_object());
    ASSERT_TRUE(releases.contains("zz-only-here"));
    EXPECT_EQ(releases["zz-only-here"]["releaseId"], 4);
    // In ascending game id.
    std::vector<std::string> keys = keys_of(releases);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  }
}

TEST(Snapshot, CopiesEveryPartOfTheCore) {
  Fixture f;
  {
    auto& core = f.core();
    core.warning = "Could not save local data.";
    core.notifications.warning =
        "Notification history could not be saved. Existing records were kept. x";
    library::Entry entry;
    entry.game_id = "custom-2";
    entry.title = "B";
    entry.sha256 = std::string(64, 'a');
    core.library.entries.edit()["custom-2"] = entry;
    entry.game_id = "custom-1";
    entry.title = "A";
    core.library.entries.edit()["custom-1"] = entry;
    const auto mono = f.clock.monotonic_now();
    core.running_games.edit()["zeta"] = {
        .pid = 42, .started_at = 5, .started = mono - std::chrono::seconds(75)};
    core.running_games.edit()["alpha"] = {
        .pid = 7, .started_at = 6, .started = mono - std::chrono::milliseconds(1999)};
    core.running_preparations.edit()["jak"] = {.pid = 9,
                                               .started = mono - std::chrono::seconds(12)};
    core.finished_preparations.edit()["zz"] = {
        "zz", "failed", 30, std::string(preparation::PREPARATION_FAILED_MESSAGE)};
    core.finished_preparations.edit()["aa"] = {
        "aa", "complete", 3, std::string(preparation::PREPARATION_COMPLETE_MESSAGE)};
  }
  const auto state = f.take(false);
  EXPECT_EQ(state["warning"], "Could not save local data.");
  EXPECT_EQ(state["notificationWarning"],
            "Notification history could not be saved. Existing records were kept. x");
  ASSERT_EQ(state["entries"].size(), 2u);
  EXPECT_EQ(state["entries"][0]["gameId"], "custom-1");
  EXPECT_EQ(state["entries"][0]["managed"], false);
  EXPECT_EQ(
      state["running"].dump(),
      R"([{"gameId":"alpha","pid":7,"startedAt":6,"seconds":1},{"gameId":"zeta","pid":42,"startedAt":5,"seconds":75}])");
  EXPECT_EQ(state["preparations"].dump(),
            std::string(R"([{"gameId":"aa","status":"complete","seconds":3,"message":")") +
                std::string(preparation::PREPARATION_COMPLETE_MESSAGE) +
                R"("},{"gameId":"zz","status":"failed","seconds":30,"message":")" +
                std::string(preparation::PREPARATION_FAILED_MESSAGE) +
                R"("},{"gameId":"jak","status":"preparing","seconds":12,"message":")" +
                std::string(preparation::PREPARATION_RUNNING_MESSAGE) + R"("}])");
}

TEST(Snapshot, TheCopyIsIndependentOfTheCore) {
  Fixture f;
  app::StateDocument copy;
  {
    auto core = f.store->lock();
    ASSERT_TRUE(core);
    copy = app::copy_state_document(**core, true, f.clock.monotonic_now());
  }
  // Written with no lock held; later changes to the Core do not reach it.
  f.core().warning = "changed";
  EXPECT_EQ(copy.warning, "");
  auto text = json::write_text(copy, json::Form::compact);
  ASSERT_TRUE(text) << text.error();
  EXPECT_TRUE(text->starts_with(R"({"notifications":{"version":1,"initialized":true,)"));
}

TEST(Snapshot, TakenPartsKeepTheDocumentsAsTheyWereWhenTaken) {
  Fixture f;
  downloads::Job job;
  job.id = "job-1";
  job.status = "paused";
  f.core().downloads.jobs = std::vector<downloads::Job>{job};
  library::Entry entry;
  entry.game_id = "custom-1";
  entry.title = "Before";
  f.core().library.entries = library::Entries{{"custom-1", entry}};
  app::CoreParts parts;
  {
    auto core = f.store->lock();
    ASSERT_TRUE(core);
    parts = app::take_core_parts(**core, true, f.clock.monotonic_now());
  }
  // A change in place and a save that replaces the document, both while
  // the parts are held: neither reaches them.
  {
    auto core = f.store->lock();
    ASSERT_TRUE(core);
    ASSERT_TRUE(downloads::control_all_downloads((*core)->downloads, "resume_all"));
    entry.title = "After";
    ASSERT_TRUE(library::upsert_library_entry((*core)->library, entry));
  }
  EXPECT_EQ(parts.downloads->at(0).status, "paused");
  EXPECT_EQ(parts.entries->at("custom-1").title, "Before");
  const auto state = f.take(true);
  EXPECT_EQ(state["downloads"][0]["status"], "queued");
  EXPECT_EQ(state["entries"][0]["title"], "After");
}

// The state holds the documents the parts took, not copies of them, and
// an entry's view leaves its versions' manifests behind: a rebuild costs
// what the reply carries.
TEST(Snapshot, TheStateSharesTheTakenDocuments) {
  Fixture f;
  library::Entry entry;
  entry.game_id = "zelda64";
  entry.managed.emplace();
  entry.managed->current.files.assign(1000, {"data/a.pak", std::string(64, 'a'), 1});
  f.core().library.entries = library::Entries{{"zelda64", entry}};
  app::CoreParts parts;
  {
    auto core = f.store->lock();
    ASSERT_TRUE(core);
    parts = app::take_core_parts(**core, true, f.clock.monotonic_now());
  }
  const auto state = app::state_document_of(parts);
  EXPECT_EQ(state.notifications, parts.notifications);
  EXPECT_EQ(state.preferences, parts.preferences);
  EXPECT_EQ(state.downloads, parts.downloads);
  EXPECT_EQ(state.releases, parts.releases);
  ASSERT_EQ(state.entries.size(), 1u);
  EXPECT_TRUE(state.entries[0].managed);
}

// Each save writes every entry's title, and every job's status, in one
// change; a reader that saw a document half-way through would find two
// rounds in one reply.
TEST(Snapshot, ASaveRacingManySnapshotsNeverShowsAHalfWrittenDocument) {
  Fixture f;
  constexpr int ENTRIES = 40, JOBS = 20, SAVES = 60, READERS = 4;
  const auto entries_of_round = [](int round) {
    library::Entries entries;
    for (int i = 0; i < ENTRIES; ++i) {
      library::Entry entry;
      entry.game_id = "custom-" + std::to_string(1000 + i);
      entry.title = "Round " + std::to_string(round);
      entry.sha256 = std::string(64, 'a');
      entries.emplace(entry.game_id, entry);
    }
    return entries;
  };
  {
    auto core = f.store->lock();
    ASSERT_TRUE(core);
    ASSERT_TRUE(library::save_library_document((*core)->library, entries_of_round(0)));
    std::vector<downloads::Job> jobs(JOBS);
    for (int i = 0; i < JOBS; ++i) {
      jobs[i].id = "job-" + std::to_string(i);
      jobs[i].status = "paused";
    }
    (*core)->downloads.jobs = std::move(jobs);
  }
  std::atomic<bool> done{false};
  std::atomic<int> replies{0};
  std::mutex faults_lock;
  std::vector<std::string> faults;
  const auto fault = [&](std::string what) {
    std::lock_guard lock(faults_lock);
    faults.push_back(std::move(what));
  };
  std::vector<std::thread> readers;
  for (int r = 0; r < READERS; ++r)
    readers.emplace_back([&] {
      while (!done.load()) {
        auto text = app::snapshot(*f.store, false, f.clock);
        if (!text) return fault(text.error());
        auto state = json::parse(text->str());
        if (!state) return fault(state.error());
        std::set<std::string> titles, statuses;
        for (const auto& entry : (*state)["entries"])
          titles.insert(entry["title"].get<std::string>());
        for (const auto& job : (*state)["downloads"])
          statuses.insert(job["status"].get<std::string>());
        if (titles.size() != 1) fault("entries of several saves: " + (*state)["entries"].dump());
        if (statuses.size() != 1) fault("jobs of several saves: " + (*state)["downloads"].dump());
        ++replies;
      }
    });
  // No early return while the readers run: a failure is noted and the
  // rounds go on.
  for (int round = 1; round <= SAVES; ++round) {
    auto core = f.store->lock();
    if (!core) break;
    EXPECT_TRUE(library::save_library_document((*core)->library, entries_of_round(round)));
    EXPECT_TRUE(downloads::control_all_downloads((*core)->downloads,
                                                 round % 2 ? "resume_all" : "pause_all"));
  }
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_GT(replies.load(), 0);
  EXPECT_EQ(f.take(false)["entries"][0]["title"], "Round " + std::to_string(SAVES));
}

TEST(Snapshot, PoisonedLockAnswersLibraryBusy) {
  Fixture f;
  f.store->poison();
  auto reply = app::snapshot(*f.store, true, f.clock);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Library busy.");
}

TEST(Snapshot, DataFolderThatIsNotUnicodeFailsWithTheWritersText) {
  Fixture f;
  f.core().data_folder = std::filesystem::path(std::string("/tmp/bad-\xff"));
  auto reply = app::snapshot(*f.store, false, f.clock);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "path contains invalid UTF-8 characters");
}

// The state of the one library entry the state document shows.
json::Value uninstall_state(const json::Value& state) {
  const auto& entries = state["entries"];
  return entries.size() == 1 ? entries[0]["uninstall"] : json::Value("no entry");
}

TEST(Snapshot, AnswersWhileAnUninstallDeletesAndTellsARunningOneFromAnInterruptedOne) {
  Fixture f;
  const auto root = f.folder.path() / "games" / "zelda64" / "release-1-1";
  const std::string exe = test_support::pe_bytes(64);
  test_support::write_file(root / "game.exe", exe);
  library::InstalledVersion version;
  version.root = root;
  version.executable = root / "game.exe";
  version.files = {{"game.exe", text::sha256_hex(exe), exe.size()}};
  library::Entry entry;
  entry.game_id = "zelda64";
  entry.title = "Zelda";
  entry.executable = version.executable;
  entry.sha256 = text::sha256_hex(exe);
  entry.managed = library::ManagedInstallation{version, {}};
  {
    auto core = f.store->lock();
    ASSERT_TRUE(library::upsert_library_entry((*core)->library, entry));
  }
  EXPECT_TRUE(uninstall_state(f.take(false)).is_null());

  // A deletion held until the snapshot has answered.
  test_support::HeldUninstall uninstall(f.store, "zelda64");
  EXPECT_EQ(uninstall_state(f.take(false)), "running");
  const auto uninstalled = uninstall.finish();
  ASSERT_TRUE(uninstalled) << uninstalled.error();
  EXPECT_EQ(uninstall_state(f.take(false)), "no entry");

  // What a launcher killed amid the deletion leaves: the marked entry, read
  // at the next start.
  entry.uninstall_started = true;
  {
    auto core = f.store->lock();
    ASSERT_TRUE(library::upsert_library_entry((*core)->library, entry));
  }
  app::CoreLoadOptions options;
  options.clock = &f.clock;
  options.achievement_registry = &test_support::test_achievement_registry();
  auto restarted = app::load_core_documents(f.folder.path(), options);
  ASSERT_TRUE(restarted) << restarted.error();
  runtime::Store<runtime::Core> store(std::move(*restarted));
  auto text = app::snapshot(store, false, f.clock);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(uninstall_state(*json::parse(text->str())), "interrupted");
}

TEST(EnsureKnownGame, CatalogueProjectsAndLibraryEntriesOnly) {
  Fixture f;
  library::Entry entry;
  entry.game_id = "custom-17";
  f.core().library.entries.edit()["custom-17"] = entry;
  auto& core = f.core();
  EXPECT_TRUE(catalogue::ensure_known_game(core, "openmw"));
  EXPECT_TRUE(catalogue::ensure_known_game(core, "custom-17"));
  EXPECT_EQ(catalogue::ensure_known_game(core, "OpenMW"), Status(fail("Unknown game.")));
  EXPECT_EQ(catalogue::ensure_known_game(core, "custom-18"), Status(fail("Unknown game.")));
}

// Each change in the table is something the state document shows; each must
// move the state version, so the next poll is written anew and shows it.
// Without a change the poll is the held reply itself, under the same number.
TEST(HeldReplies, EveryChangeThePageSeesMovesTheVersionAndReachesTheNextPoll) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    bool releases_after = false;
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
      {"a running game's next whole second",
       [&](Fixture& f) {
         f.clock.advance(std::chrono::seconds(1));
         (void)commands::show_clock_views(f.core(), f.clock);
       }},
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
    if (!c.releases_after) {
      EXPECT_GT(runtime::state_version(), version);
    }
    const auto after = f.poll(c.releases_after);
    EXPECT_NE(after.str(), before.str());
    EXPECT_NE(after.held, before.held);
    if (!c.releases_after) {
      EXPECT_GT(after.version, before.version);
    }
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

// The seconds of two running games and a preparation, started at different
// fractions of a second, at every poll a tenth of a second apart: asked of
// the host, and as the window's page answers its own polls from its copy
// until the window's watch tells it of a change. The clock is the test's,
// and the maintenance ticker runs on it as the launcher runs it.
TEST(HeldReplies, SecondsThatFollowTheClockAreOnTimeAtEveryPoll) {
  using namespace std::chrono_literals;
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

  const platform::PageRequest request{"snapshot", json::Value{{"includeReleases", false}}};
  const auto ask_host = [&] {
    Result<runtime::ReplyText> got = fail("no answer");
    app::handle_page_request(*application, {}, request,
                             [&](Result<runtime::ReplyText> reply) { got = std::move(reply); });
    if (!got) throw std::runtime_error(got.error());
    return *got;
  };

  // The window's watch, looking as soon as the version moves, and the
  // page's copy of the reply.
  platform::WatchedReplies watched;
  std::mutex mutex;
  int looks_begun = 0, looks_done = 0;
  bool told = false;
  platform::ReplyWatcher watcher(
      watched,
      [&](platform::PageRequest asked, platform::PageReply reply) {
        {
          std::lock_guard lock(mutex);
          ++looks_begun;
        }
        app::handle_page_request(*application, {}, std::move(asked),
                                 [&, reply](Result<runtime::ReplyText> got) {
                                   reply(std::move(got));
                                   std::lock_guard lock(mutex);
                                   ++looks_done;
                                 });
      },
      [&](const std::string&, std::uint64_t) {
        std::lock_guard lock(mutex);
        told = true;
      },
      0ms);
  runtime::ReplyText kept = ask_host();
  watched.fetched(request, kept);
  const auto page_poll = [&] {
    // Once the watch has looked at the state as it stands, the page's poll
    // is its copy, or the host's reply when it was told of a change.
    const auto deadline = test_support::hang_deadline();
    const auto looked = [&] {
      std::lock_guard lock(mutex);
      return looks_begun == looks_done && watched.to_look_at(runtime::state_version()).empty();
    };
    while (!looked() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    bool fetch = false;
    {
      std::lock_guard lock(mutex);
      fetch = std::exchange(told, false);
    }
    if (fetch) {
      kept = ask_host();
      watched.fetched(request, kept);
    }
    return kept;
  };

  const auto seconds_shown = [](const runtime::ReplyText& reply) {
    const auto state = json::parse(reply.str());
    if (!state) throw std::runtime_error(state.error());
    std::map<std::string, std::uint64_t> shown;
    for (const auto& game : (*state)["running"])
      shown[game["gameId"].get<std::string>()] = game["seconds"].get<std::uint64_t>();
    for (const auto& item : (*state)["preparations"])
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
    if (seconds_shown(ask_host()) != elapsed)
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

// Held per command and arguments; a state read with releases that the page
// holds answers a read without them while it stands, by its number, and
// never a read with them that the page does not hold.
TEST(HeldReplies, TheFullStateThePageHoldsAnswersAReadWithoutReleases) {
  app::HeldReplies held;
  const auto request = [](bool releases, std::uint64_t holds) {
    json::Value args = json::Value::object();
    args["includeReleases"] = releases;
    return platform::PageRequest{"snapshot", args, holds};
  };
  const auto full = held.hold(request(true, 0), 10, runtime::ReplyText("[\"full\"]"));
  ASSERT_NE(full.held, 0u);

  const auto answered = held.current(request(false, full.held), 10);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(answered->same_text(full));
  EXPECT_EQ(answered->held, full.held);
  // Not held by the page, gone by a move of the version, or asked for
  // without a number: the read without releases has nothing held for it.
  EXPECT_FALSE(held.current(request(false, 0), 10));
  EXPECT_FALSE(held.current(request(false, full.held + 1), 10));
  EXPECT_FALSE(held.current(request(false, full.held), 11));
  EXPECT_FALSE(held.current(platform::PageRequest{"snapshot", request(false, 0).args}, 10));

  // Each shape holds its own reply; the page's number picks the one it holds.
  const auto lean = held.hold(request(false, 0), 10, runtime::ReplyText("[\"lean\"]"));
  ASSERT_NE(lean.held, 0u);
  EXPECT_NE(lean.held, full.held);
  EXPECT_EQ(held.current(request(false, full.held), 10)->held, full.held);
  EXPECT_EQ(held.current(request(false, lean.held), 10)->held, lean.held);
  EXPECT_EQ(held.current(request(false, 0), 10)->held, lean.held);
  // A read with releases is never answered by one without them.
  EXPECT_EQ(held.current(request(true, lean.held), 10)->held, full.held);
  // Nor is another command answered by a state read.
  EXPECT_FALSE(held.current(
      platform::PageRequest{"launcher_update_status", json::Value::object(), full.held}, 10));
}

// The version moves with nothing the page sees changing (a tick's bookkeeping,
// the launcher update's status): a read without releases made anew that shows
// what the page's state with releases shows is answered by that one's number.
TEST(HeldReplies, AReadWithoutReleasesThatShowsTheSameKeepsThePagesFullState) {
  app::HeldReplies held;
  const auto request = [](bool releases, std::uint64_t holds) {
    json::Value args = json::Value::object();
    args["includeReleases"] = releases;
    return platform::PageRequest{"snapshot", args, holds};
  };
  const auto full = held.hold(
      request(true, 0), 10,
      runtime::ReplyText(R"({"a":{"n":"\"releases\":"},"releases":{"g":{"t":"v1"}},"w":""})"));
  const auto same =
      held.hold(request(false, full.held), 11,
                runtime::ReplyText(R"({"a":{"n":"\"releases\":"},"releases":null,"w":""})"));
  EXPECT_EQ(same.held, full.held);
  EXPECT_EQ(same.version, 11u);
  EXPECT_EQ(held.current(request(false, full.held), 11)->held, full.held);
  // The release map may have changed meanwhile: a read with releases is not answered.
  EXPECT_FALSE(held.current(request(true, full.held), 11));

  struct Case {
    const char* what;
    const char* lean;
  };
  const Case changed[] = {
      {"a change before the releases", R"({"a":{"n":"x"},"releases":null,"w":""})"},
      {"a change after them", R"({"a":{"n":"\"releases\":"},"releases":null,"w":"Busy."})"},
      {"releases still there", R"({"a":{"n":"\"releases\":"},"releases":{"g":{"t":"v1"}},"w":""})"},
  };
  std::uint64_t version = 12;
  for (const auto& c : changed) {
    SCOPED_TRACE(c.what);
    const auto made = held.hold(request(false, full.held), version++, runtime::ReplyText(c.lean));
    EXPECT_NE(made.held, full.held);
    EXPECT_EQ(made.str(), c.lean);
  }
  // Without the number of the state with releases, nothing but its own is compared.
  const auto own =
      held.hold(request(false, 0), version,
                runtime::ReplyText(R"({"a":{"n":"\"releases\":"},"releases":null,"w":""})"));
  EXPECT_NE(own.held, full.held);
}

}  // namespace
