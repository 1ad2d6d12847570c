/*
 * Loads a Core from a scratch data folder, changes its documents in memory or through the
 * library's and download queue's own calls, and checks what the state reply shows of them. Most
 * tests read the finished JSON text back, so key order, null against empty and rounding are
 * checked as the page receives them. Others stop at the stages before the text, the parts taken
 * under the lock and the state document built from them, to show that later changes do not reach
 * them. A race between saves and readers, the failure texts and the known-game check complete the
 * set.
 */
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

#include "app/load_core_documents.hpp"
#include "app/page_request.hpp"
#include "catalogue/ensure_known_game.hpp"
#include "commands/core_state.hpp"
#include "downloads/download_queue.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "launching/game_launch.hpp"
#include "launching/tracked_children.hpp"
#include "library/executable_import.hpp"
#include "library/library_entries.hpp"
#include "runtime/state_version.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/held_uninstall.hpp"
#include "support/launch_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

// Wall-clock time in milliseconds. Elapsed seconds do not come from it: the tests set their start
// points back from the fake clock's monotonic time.
constexpr std::int64_t NOW_MS = 1'750'000'000'000;

// Keeps the keys in the order they are read and does not sort them, so comparing the result with a
// list checks the order as well as the names.
std::vector<std::string> keys_of(const json::Value& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json::members(object)) keys.push_back(key);
  return keys;
}

// Member order matters here. The application takes the clock's address while it is being
// initialised, so the clock is declared before it; destruction runs the other way, so the
// application and the store are gone before the clock and the folder.
struct Fixture {
  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  runtime::SharedStore<runtime::Core> store;
  // The Core put in as the page's commands find it, read with the clock.
  commands::Application application{services()};

  // Runs after the members are built, so it can still set the clock before the documents are
  // loaded with it. A load failure is thrown, since a constructor cannot use the fatal assertions;
  // the test then fails with the loader's own text.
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

  // Called by the initialiser of application, before the constructor's body has set the time. It
  // hands over the clock's address, so the time set afterwards is the one the application sees.
  commands::Application::Services services() {
    commands::Application::Services with_clock;
    with_clock.clock = &clock;
    return with_clock;
  }

  // The lock is a temporary that ends with the return statement, so the reference comes back with
  // no lock held. Use it where no other thread works on the Core; the tests that do have other
  // threads, or that group several steps, take the lock themselves.
  runtime::Core& core() { return **store->lock(); }

  // An empty optional stands for a request that does not say whether it wants releases. Failures
  // are thrown, so a test that expects an error calls app::snapshot directly instead.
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

// The choice has three values: false gives null, while true and unset both give the object.
TEST(Snapshot, ReleasesAreNullOnlyWhenAskedWithout) {
  Fixture f;
  // A made-up id, so finding it in the reply shows that the releases were read from this Core's
  // document.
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
    // The entries go in as custom-2, then custom-1, and are expected back in id order; the running
    // games below are likewise added zeta first.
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
    // Elapsed time is cut down to whole seconds, not rounded: 1999 ms reads as 1, and one
    // millisecond more would read as 2.
    core.running_games.edit()["alpha"] = {
        .pid = 7, .started_at = 6, .started = mono - std::chrono::milliseconds(1999)};
    core.running_preparations.edit()["jak"] = {.pid = 9,
                                               .started = mono - std::chrono::seconds(12)};
    // Finished preparations carry their own seconds, 30 and 3 here, while a running one is
    // measured from its start.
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
  // An entry with no managed installation shows false: the reply carries a yes or no, not the
  // installation itself.
  EXPECT_EQ(state["entries"][0]["managed"], false);
  EXPECT_EQ(
      state["running"].dump(),
      R"([{"gameId":"alpha","pid":7,"startedAt":6,"seconds":1},{"gameId":"zeta","pid":42,"startedAt":5,"seconds":75}])");
  // Finished preparations come first, in id order, and running ones follow. With one merged order
  // jak would stand between aa and zz, so this list tells the two apart.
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
    // The time is passed in as a value, so elapsed seconds are fixed at the moment of the copy and
    // do not grow while the text is written.
    copy = app::copy_state_document(**core, true, f.clock.monotonic_now());
  }
  // Written with no lock held; later changes to the Core do not reach it.
  f.core().warning = "changed";
  EXPECT_EQ(copy.warning, "");
  auto text = json::write_text(copy, json::Form::compact);
  ASSERT_TRUE(text) << text.error();
  EXPECT_TRUE(text->starts_with(R"({"notifications":{"version":1,"initialized":true,)"));
}

// Both kinds of change are made through the real calls, because a part that merely pointed into
// the live Core would show them.
TEST(Snapshot, TakenPartsKeepTheDocumentsAsTheyWereWhenTaken) {
  Fixture f;
  downloads::Job job;
  job.id = "job-1";
  job.status = "paused";
  // The job starts paused because resume_all moves a paused job to queued, which makes the change
  // visible in its status.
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
  // A fresh snapshot must show both changes; without this, the checks on the held parts would also
  // pass if the changes had done nothing.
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
  // A thousand manifest files make the entry heavy, as a large installation would be. The view
  // built from it is expected to keep just the fact that it is managed.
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
  ASSERT_EQ(state.entries->size(), 1u);
  EXPECT_TRUE(state.entries->at(0).managed);
}

// Each save writes every entry's title, and every job's status, in one
// change; a reader that saw a document half-way through would find two
// rounds in one reply.
TEST(Snapshot, ASaveRacingManySnapshotsNeverShowsAHalfWrittenDocument) {
  Fixture f;
  constexpr int ENTRIES = 40, JOBS = 20, SAVES = 60, READERS = 4;
  // Builds a whole library in which each title names the round, so two different titles in one
  // reply mean two saves were mixed. Numbering from 1000 gives ids of equal length, custom-1000 to
  // custom-1039, so text order and number order agree and the first entry is the same in each
  // round.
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
    // Round 0 and the jobs are in place before a reader starts. The readers demand exactly one
    // distinct title and one distinct status, so an empty list would count as a fault.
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
  // Readers note faults under the lock rather than asserting on their own threads. The list is
  // read without it at the end, once the readers have been joined.
  const auto fault = [&](std::string what) {
    std::lock_guard lock(faults_lock);
    faults.push_back(std::move(what));
  };
  std::vector<std::thread> readers;
  for (int r = 0; r < READERS; ++r)
    readers.emplace_back([&] {
      while (!done.load()) {
        auto text = app::snapshot(*f.store, false, f.clock);
        // A failed reply ends this reader, whereas a mixed one below is noted and the reading goes
        // on.
        if (!text) return fault(text.error());
        auto state = json::parse(text->str());
        if (!state) return fault(state.error());
        std::set<std::string> titles, statuses;
        for (const auto& entry : (*state)["entries"])
          titles.insert(entry["title"].get<std::string>());
        for (const auto& job : (*state)["downloads"])
          statuses.insert(job["status"].get<std::string>());
        // Entries are compared with entries and jobs with jobs; the titles' round is not matched
        // against the jobs' status.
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
    // Odd rounds queue the jobs and even rounds pause them. They start paused, so round 1 already
    // changes each status and no round repeats the one before.
    EXPECT_TRUE(downloads::control_all_downloads((*core)->downloads,
                                                 round % 2 ? "resume_all" : "pause_all"));
  }
  // Must come before the joins: the readers loop until they see it.
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(faults, std::vector<std::string>{});
  // Guards against a pass in which no reader completed a reply and nothing was compared.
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
  // A path on this platform is plain bytes, so it can hold 0xff, which occurs nowhere in valid
  // UTF-8. JSON text cannot carry it, and the request fails as a whole instead of sending an
  // altered path.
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
  // The manifest names the file really written above, with its true hash and size, so the record
  // and the disk agree when the uninstall starts.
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
  // Loads a second Core from the same folder, which finds the marked entry because the upsert
  // saved it. No deletion is at work in this Core, so the same mark now reads as interrupted.
  auto restarted = app::load_core_documents(f.folder.path(), options);
  ASSERT_TRUE(restarted) << restarted.error();
  // A store of its own, since take() would ask the fixture's first Core.
  runtime::Store<runtime::Core> store(std::move(*restarted));
  auto text = app::snapshot(store, false, f.clock);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(uninstall_state(*json::parse(text->str())), "interrupted");
}

// An id is known if it is a catalogue project or a library entry, and it must match exactly:
// openmw passes and OpenMW does not. custom-17 passes just because it was added here, as its
// neighbour custom-18 shows.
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

}  // namespace
