// Original-data preparation: the checks before an extractor starts, the run
// with its log, its end as the maintenance poll records it, cancelling, and
// the window close. Real runs start tests/support/programs/fake_extractor in
// wine's place; the ISO it is given is its script.
#include "preparation/original_data_preparation.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "commands/startup_steps.hpp"
#include "json/value.hpp"
#include "launching/game_launch.hpp"
#include "launching/play_tracking.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_loading.hpp"
#include "preparation/preparation_log.hpp"
#include "preparation/preparation_polling.hpp"
#include "preparation/preparation_status.hpp"
#include "support/blocked_save.hpp"
#include "support/fake_clock.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::FakeSpawner;
using test_support::pe_bytes;
using test_support::read_file;
using test_support::write_file;

// The project with an ISO step that nearly all of these tests run; it serves as the library key
// and as a folder name.
constexpr std::string_view JAK = "jak-and-daxter-opengoal";

// The folder comes from a build-time macro, so the tests start the program from the build whatever
// the current directory is.
fs::path fake_extractor() {
  return fs::path(DORVO_TEST_PROGRAMS_DIR) / "fake_extractor";
}

// Signal 0 delivers nothing and just asks whether the pid can be signalled. Any error but ESRCH
// counts as existing, for instance a lack of permission. A child that has ended but has not been
// waited for still exists to kill, so a false result shows that it was reaped too.
bool process_exists(std::uint32_t pid) {
  return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// The real spawner, keeping the pid of every child it started.
class RecordingSpawner final : public platform::ProcessSpawner {
 public:
  // Hands the child on to the caller unchanged and notes its pid on success, which lets a test
  // look for the process even when the run itself returned an error instead of a pid.
  Result<std::unique_ptr<platform::ChildProcess>> spawn(
      const platform::SpawnRequest& request) override {
    auto child = platform::system_processes().spawn(request);
    if (child) pids.push_back((*child)->pid());
    return child;
  }
  std::vector<std::uint32_t> pids;
};

// Each test starts with a new scratch folder holding an installed game and a valid game.iso. Tests
// then choose between real services, which start a process, and faked ones, whose child ends when
// the test sets its exit code.
class Preparation : public ::testing::Test {
 public:
  Preparation() : core(test_support::make_test_core(scratch / "data")) {
    fs::create_directories(scratch / "data");
    fs::create_directories(scratch / "discs");
    write_iso("game.iso", {});
    install();
  }

  fs::path root() const { return scratch / "data" / "games" / std::string(JAK) / "release-1"; }

  // A managed installation whose manifest lists the extractor under
  // `manifest_name` (and the game's own executable).
  void install(const std::string& manifest_name = "extractor.exe") {
    write_file(root() / manifest_name, pe_bytes(64, 256));
    write_file(root() / "gk.exe", pe_bytes(64, 128));
    library::InstalledVersion version;
    version.root = root();
    version.executable = root() / "gk.exe";
    version.version = "v0.2.0";
    // The order matters: the extractor becomes files[0], which the refusal cases edit, and gk.exe
    // comes last, where the entry's own hash is taken from.
    for (const auto& name : {manifest_name, std::string("gk.exe")}) {
      version.files.push_back(
          {name, library::hash_file_sha256(root() / name).value(), fs::file_size(root() / name)});
    }
    library::Entry entry;
    entry.game_id = std::string(JAK);
    entry.title = "Jak and Daxter: The Precursor Legacy";
    entry.executable = version.executable;
    entry.sha256 = version.files.back().sha256.text();
    // Moves version away, so the executable and the hash must be copied out of it before this
    // line.
    entry.managed = library::ManagedInstallation{std::move(version), {}};
    // Replaces an existing entry, so a test can call install() again to go back to a freshly
    // installed game.
    core.library.entries.edit().insert_or_assign(entry.game_id, std::move(entry));
  }

  // Needs a library entry with a managed installation. A test that clears the entries or resets
  // managed must not call this afterwards.
  library::InstalledVersion& current() {
    return core.library.entries.edit().at(std::string(JAK)).managed->current;
  }

  // The JSON text is the whole content of the file; it tells the fake extractor what to do once it
  // is given this path as its ISO.
  fs::path write_iso(const std::string& name, const json::Value& script) {
    const auto path = scratch / "discs" / name;
    write_file(path, script.dump());
    return path;
  }

  // Services that start the fake extractor for wine, for real.
  preparation::PreparationServices real() {
    preparation::PreparationServices services;
    // The services keep pointers into the fixture, which outlives each run a test starts.
    services.clock = &clock;
    // Answers for "wine" alone. A lookup of another program finds nothing, so the tests do not
    // depend on what the machine has installed.
    services.find_program = [](std::string_view name) -> std::optional<fs::path> {
      if (name == "wine") return fake_extractor();
      return std::nullopt;
    };
    return services;
  }

  // Exchanges just the spawner; the clock and the wine lookup stay as in real(), so the checks
  // before the start behave the same.
  preparation::PreparationServices faked() {
    auto services = real();
    services.spawner = &spawner;
    return services;
  }

  Result<std::uint32_t> run(const fs::path& iso, const preparation::PreparationServices& services) {
    return preparation::run_original_data_preparation(core, JAK, iso, services);
  }

  // Polls once a few milliseconds of real time until no preparation runs:
  // the extractor is a real process, there is no clock to drive it.
  void poll_until_settled() {
    const auto deadline = test_support::hang_deadline();
    while (!core.running_preparations.empty() && std::chrono::steady_clock::now() < deadline) {
      // Sleeps in real time without moving the fake clock, so the duration that gets recorded is
      // what the test advanced and not how long the process took.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      preparation::settle_preparations(core, clock);
    }
    // In a helper an ASSERT returns from the helper alone; the test goes on, marked as failed.
    ASSERT_TRUE(core.running_preparations.empty()) << "the extractor did not end";
  }

  // The log once the capture threads have written `bytes` (they finish after
  // the extractor has ended).
  std::string log_of(std::uint64_t bytes) {
    const auto log = root() / preparation::PREPARATION_LOG_NAME;
    const auto deadline = test_support::hang_deadline();
    std::error_code error;
    // On an error file_size returns the largest possible value, so an absent log ends this wait at
    // once instead of running to the deadline.
    while (fs::file_size(log, error) < bytes && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return read_file(log);
  }

  preparation::PreparationStatusItem finished() {
    return core.finished_preparations.at(std::string(JAK));
  }

  // Must stay ahead of core: members are built in declaration order, and core's data folder lies
  // inside scratch.
  test_support::ScratchFolder scratch;
  test_support::FakeClock clock;
  FakeSpawner spawner;
  runtime::Core core;
};

// Each case breaks one condition of an otherwise ready installation and expects that condition's
// own text. The assertions after the call are the same for all: nothing spawned, nothing listed as
// running.
TEST_F(Preparation, EachCheckRefusesWithItsTextAndStartsNothing) {
  const std::string iso_refused = "Choose a local PS2 .iso file smaller than 16 GB.";
  struct Case {
    const char* what;
    // May be empty, for cases where the game id or the ISO name alone causes the refusal; the loop
    // tests for that before calling it.
    std::function<void(Preparation&)> arrange;
    std::string game_id;
    std::string iso;
    std::string refusal;
  };
  const Case cases[] = {
      {"a tracked game", [](Preparation& t) { t.core.running_games.edit()[std::string(JAK)] = {}; },
       std::string(JAK), "game.iso", "Close the tracked game before changing its files."},
      {"a project without a recipe",
       {},
       "doom-snes-recompiled",
       "game.iso",
       "This game has no managed data-preparation adapter."},
      {"a recipe without an ISO step",
       {},
       "zelda64",
       "game.iso",
       "This project handles original-data selection in its own interface. See its setup "
       "instructions."},
      {"no such file", {}, std::string(JAK), "missing.iso", "The selected ISO is unavailable."},
      {"another extension", [](Preparation& t) { t.write_iso("game.img", {}); }, std::string(JAK),
       "game.img", iso_refused},
      {"a folder named x.iso",
       [](Preparation& t) { fs::create_directories(t.scratch / "discs" / "x.iso"); },
       std::string(JAK), "x.iso", iso_refused},
      {"one byte over 16 GiB",
       [](Preparation& t) {
         // Creates an empty file and then extends it to one byte over the limit, so the size is
         // reached without writing the content.
         write_file(t.scratch / "discs" / "big.iso", "");
         fs::resize_file(t.scratch / "discs" / "big.iso", preparation::MAX_ISO_BYTES + 1);
       },
       std::string(JAK), "big.iso", iso_refused},
      {"no library entry", [](Preparation& t) { t.core.library.entries.edit().clear(); },
       std::string(JAK), "game.iso", "Install the OpenGOAL engine first."},
      {"an imported copy",
       [](Preparation& t) { t.core.library.entries.edit().at(std::string(JAK)).managed.reset(); },
       std::string(JAK), "game.iso", "Use a managed OpenGOAL installation."},
      {"a linked version folder",
       [](Preparation& t) {
         // The files stay reachable through the link with unchanged content, so the refusal is
         // about the link and not about a lost or altered file.
         fs::rename(t.root(), t.scratch / "elsewhere");
         fs::create_directory_symlink(t.scratch / "elsewhere", t.root());
       },
       std::string(JAK), "game.iso", "A linked directory cannot be used for installation."},
      {"the extractor only in a subfolder",
       [](Preparation& t) { t.current().files[0].path = "bin/extractor.exe"; }, std::string(JAK),
       "game.iso", "The installed extractor is not in the verified manifest."},
      {"an extractor that is no PE file",
       [](Preparation& t) {
         // The manifest hash is brought in line with the new content; otherwise the case would be
         // refused as a changed extractor before showing the PE check.
         write_file(t.root() / "extractor.exe", "not a program");
         t.current().files[0].sha256 =
             library::hash_file_sha256(t.root() / "extractor.exe").value();
       },
       std::string(JAK), "game.iso", "This is not a Windows executable."},
      {"a changed extractor",
       [](Preparation& t) { write_file(t.root() / "extractor.exe", pe_bytes(64, 300)); },
       std::string(JAK), "game.iso",
       "The extractor changed. Repair the engine before preparing original data."},
      {"a linked log",
       [](Preparation& t) {
         // The link points to a file that does not exist. Opening the log through it would create
         // that file, which the loop's check on "victim" would reveal.
         fs::create_symlink(t.scratch / "victim", t.root() / ".lanternoak-setup.log");
       },
       std::string(JAK), "game.iso", "Could not create a local preparation log."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Preparation& t = *this;
    // Each case starts from the installed game again.
    fs::remove_all(scratch / "data" / "games");
    // Removing the games folder deletes the link but not the folder it leads to, so the moved
    // version has to be removed separately.
    fs::remove_all(scratch / "elsewhere");
    // The new core must come before install(), which writes the entry into the core's library; the
    // other order would throw the entry away.
    core = test_support::make_test_core(scratch / "data");
    install();
    if (c.arrange) c.arrange(t);
    const auto started = preparation::run_original_data_preparation(
        core, c.game_id, scratch / "discs" / c.iso, faked());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), c.refusal);
    // The spawner is shared by all the cases, so a start in one of them would show up in the later
    // ones as well.
    EXPECT_TRUE(spawner.requests.empty());
    EXPECT_TRUE(core.running_preparations.empty());
    EXPECT_FALSE(fs::exists(scratch / "victim"));
  }
}

TEST_F(Preparation, AcceptsAnUpperCaseIsoOfExactly16GiBAndAnExtractorNamedInOtherCase) {
  // Removes the extractor.exe written by the constructor. On a case-sensitive file system it would
  // otherwise lie beside Extractor.EXE.
  fs::remove_all(root());
  current().files.clear();
  install("Extractor.EXE");
  const auto iso = scratch / "discs" / "GAME.ISO";
  write_file(iso, "");
  fs::resize_file(iso, preparation::MAX_ISO_BYTES);  // sparse: no 16 GiB on the disk

  const auto pid = run(iso, faked());
  ASSERT_TRUE(pid) << pid.error();
  // Stops here if nothing was spawned, since the next line indexes the list.
  ASSERT_EQ(spawner.requests.size(), 1u);
  const auto& request = spawner.requests[0];
  EXPECT_EQ(request.program, fake_extractor());
  // The extractor is passed by its Linux path as it is spelled on disk, while the ISO, which the
  // program opens itself, is passed as a Windows path.
  EXPECT_EQ(request.arguments,
            (std::vector<std::string>{(root() / "Extractor.EXE").string(), "--game", "jak1",
                                      preparation::wine_path(iso)}));
  EXPECT_EQ(request.working_folder, root());
  EXPECT_TRUE(request.null_input && request.capture_output && request.new_session);
  EXPECT_TRUE(core.running_preparations.contains(std::string(JAK)));
  // The log is there, emptied, before the extractor writes to it.
  EXPECT_EQ(read_file(root() / preparation::PREPARATION_LOG_NAME), "");
  // The root becomes "Z:" and each slash a backslash. The space stays as it is, because arguments
  // are passed as a list and need no quoting.
  EXPECT_EQ(preparation::wine_path("/home/a b/GAME.ISO"), "Z:\\home\\a b\\GAME.ISO");
}

TEST_F(Preparation, AStartThatCannotHappenRecordsNothing) {
  struct Case {
    const char* what;
    std::function<void(preparation::PreparationServices&)> arrange;
    std::string refusal;
  };
  const Case cases[] = {
      {"no wine", [](auto& s) { s.find_program = [](std::string_view) { return std::nullopt; }; },
       "Windows games start through wine, and wine is not on the PATH. Install it (on Debian or "
       "Ubuntu: sudo apt install wine) and try again."},
      {"the spawn fails", [this](auto&) { spawner.refuse = true; },
       "Windows could not start the verified extractor."},
      // The extractor is replaced after it was hashed (here while wine is
      // looked up): the start refuses the file it did not check.
      {"changed after the check",
       [this](auto& s) {
         // The lookup itself overwrites the file, which places the change after the first hash and
         // before the spawn. The refusal therefore shows a second comparison close to the start.
         s.find_program = [this](std::string_view) -> std::optional<fs::path> {
           write_file(root() / "extractor.exe", pe_bytes(64, 512));
           return fake_extractor();
         };
       },
       "The extractor changed. Repair the engine before preparing original data."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the original extractor and its entry back, so that a case which overwrites the file can
    // be followed by another.
    install();
    spawner.refuse = false;
    // Built anew for each case because arrange may replace the lookup function in it.
    auto services = faked();
    c.arrange(services);
    const auto started = run(scratch / "discs" / "game.iso", services);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), c.refusal);
    EXPECT_TRUE(core.running_preparations.empty());
  }
}

TEST_F(Preparation, ACaptureThreadThatCannotStartTakesTheExtractorBack) {
  // The extractor is told to wait, so if it is gone at the end of the test it was ended from
  // outside and did not simply finish.
  const auto iso = write_iso("game.iso", {{"wait", true}});
  RecordingSpawner recording;
  auto services = real();
  services.spawner = &recording;
  int started = 0;
  services.start_thread = [&](std::function<void()> body) {
    // Lets the first capture thread start for real and refuses the second. By then the extractor
    // is already running, so the failed start has to end it and not merely report an error.
    if (++started == 2) return false;
    std::thread(std::move(body)).detach();
    return true;
  };
  const auto pid = run(iso, services);
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error(), "Windows could not start the verified extractor.");
  EXPECT_TRUE(core.running_preparations.empty());
  EXPECT_TRUE(core.finished_preparations.empty());
  ASSERT_EQ(recording.pids.size(), 1u);
  // Checked straight after the call returns, with no polling, so the process must have been ended
  // and reaped within the call.
  EXPECT_FALSE(process_exists(recording.pids[0]));
}

TEST_F(Preparation, ARunCapsItsLogRunsToItsEndAndMarksTheVersionPrepared) {
  const auto report = scratch / "report.json";
  // More error output than a pipe holds (1 MiB): the extractor then waits for that stream to be
  // read before it writes on, so the log cannot fill with standard output alone however late
  // the error stream's reader is scheduled.
  const auto iso = write_iso(
      "game.iso",
      {{"report", report.string()}, {"stdout", 5 * 1024 * 1024}, {"stderr", 3 * 1024 * 1024}});
  // Leaves a failed item from an earlier run, to show that the new run takes its place in the list
  // instead of appearing next to it.
  core.finished_preparations.edit()[std::string(JAK)] = {std::string(JAK), "failed", 4, "old"};
  const auto pid = run(iso, real());
  ASSERT_TRUE(pid) << pid.error();
  // A new run replaces the finished item with a running one.
  const auto listed = preparation::describe_preparations(
      core.finished_preparations, core.running_preparations, clock.monotonic_now());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].status, "preparing");

  // The report is written by the started process, so it shows the arguments and folder that really
  // arrived, not just those requested.
  const auto launched = test_support::read_launch_report(report);
  ASSERT_TRUE(launched);
  EXPECT_EQ(launched->arguments,
            (std::vector<std::string>{(root() / "extractor.exe").string(), "--game", "jak1",
                                      preparation::wine_path(iso)}));
  EXPECT_EQ(launched->working_folder, root().string());

  // Moved before polling because the duration is taken from this clock when the end is noticed.
  // 7'500 ms is recorded as 7 whole seconds: the fraction is dropped.
  clock.advance(std::chrono::milliseconds(7'500));
  poll_until_settled();
  const auto item = finished();
  EXPECT_EQ(item.status, "complete");
  EXPECT_EQ(item.seconds, 7u);
  EXPECT_EQ(item.message, "Original data prepared by OpenGOAL. Your ISO was processed locally.");
  EXPECT_TRUE(current().data_prepared);
  // Reads the library back from disk, since the flag in memory alone would not survive a restart.
  auto stored = library::load_library_document(core.library.path);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_TRUE(stored->entries.at(std::string(JAK)).managed->current.data_prepared);

  const auto log = log_of(preparation::MAX_PREPARATION_LOG_BYTES);
  EXPECT_EQ(log.size(), preparation::MAX_PREPARATION_LOG_BYTES);
  // The fake extractor writes the letter o to standard output and e to standard error, so any
  // other character would mean the log holds something else.
  EXPECT_EQ(log.find_first_not_of("oe"), std::string::npos);
  // Both streams feed it; no more comes once the extractor has gone.
  EXPECT_NE(log.find('e'), std::string::npos);
  // Gives a late write time to appear before the size is compared again; the log must stay at its
  // cap.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fs::file_size(root() / preparation::PREPARATION_LOG_NAME),
            preparation::MAX_PREPARATION_LOG_BYTES);

  // The launch guard lets the prepared copy start.
  FakeSpawner games;
  // The game gets its own spawner, so this start is a fake child and needs neither wine nor a real
  // game.
  const auto game = launching::start_tracked_game(
      core, JAK, {&games, &clock, [](std::string_view) { return fs::path("/usr/bin/wine"); }});
  EXPECT_TRUE(game) << game.error();
  preparation::stop_extractors(core);
  launching::close_tracked_games(core, clock);
}

TEST_F(Preparation, TheEndOfARunIsRecordedByItsExitCodeAndTheSave) {
  struct Case {
    const char* what;
    // Given to the fake child by hand after one poll has found it still running.
    std::int32_t exit_code;
    std::function<void(Preparation&)> arrange;
    std::string status;
    bool prepared;
    std::string warning;
  };
  // Exit 0 alone is not enough for "complete". When the library cannot be saved the run counts as
  // failed, the prepared flag stays false in memory too, and the save error goes to core.warning.
  const Case cases[] = {
      {"exit 0", 0, {}, "complete", true, ""},
      {"exit 3", 3, {}, "failed", false, ""},
      {"the library cannot be saved", 0,
       [](Preparation& t) { test_support::block_saves_of(t.scratch / "data" / "library-v1.json"); },
       "failed", false, test_support::blocked_save_text(scratch / "data" / "library-v1.json")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new core also clears the warning and the finished item of the case before.
    core = test_support::make_test_core(scratch / "data");
    install();
    if (c.arrange) c.arrange(*this);
    ASSERT_TRUE(run(scratch / "discs" / "game.iso", faked()));
    // A poll while the child is still running must leave the run in place; only the poll after the
    // exit code is set records the end.
    preparation::settle_preparations(core, clock);
    EXPECT_EQ(core.running_preparations.size(), 1u) << "still running";
    // The spawner keeps the children of the earlier cases, so the last one belongs to this case.
    spawner.children.back()->exit_code = c.exit_code;
    preparation::settle_preparations(core, clock);
    EXPECT_TRUE(core.running_preparations.empty());
    EXPECT_TRUE(spawner.children.back()->released);
    EXPECT_EQ(finished().status, c.status);
    EXPECT_EQ(finished().message, c.status == "complete"
                                      ? std::string(preparation::PREPARATION_COMPLETE_MESSAGE)
                                      : std::string(preparation::PREPARATION_FAILED_MESSAGE));
    EXPECT_EQ(current().data_prepared, c.prepared);
    EXPECT_EQ(core.warning, c.warning);
    // Frees the temporary name next to the library file, so that a case added after the blocked
    // one can save. An absent path is no error for remove_all.
    fs::remove_all(scratch / "data" / "library-v1.json.tmp");
  }
}

TEST_F(Preparation, ARunWhoseGameWasRemovedCompletesAndSavesNothing) {
  ASSERT_TRUE(run(scratch / "discs" / "game.iso", faked()));
  // Removes the entry while the run goes on, so at its end there is no version left to mark as
  // prepared.
  core.library.entries.edit().clear();
  spawner.children.back()->exit_code = 0;
  preparation::settle_preparations(core, clock);
  EXPECT_EQ(finished().status, "complete");
  // With nothing changed in the library there is nothing to write, so the file is not created.
  EXPECT_FALSE(fs::exists(core.library.path));
}

TEST_F(Preparation, ACancelledRunIsRecordedAsFailedAtTheNextPoll) {
  const auto report = scratch / "report.json";
  const auto iso = write_iso("game.iso", {{"report", report.string()}, {"wait", true}});
  const auto pid = run(iso, real());
  ASSERT_TRUE(pid) << pid.error();
  // The report comes from the running extractor, so having it means the cancel below hits a live
  // process and not one still starting.
  ASSERT_TRUE(test_support::read_launch_report(report));

  // Cancelling ends the process but leaves the recording to the poll, which then treats it like
  // any other run that did not exit with 0.
  EXPECT_TRUE(preparation::cancel_preparation(core, JAK));
  poll_until_settled();
  EXPECT_EQ(finished().status, "failed");
  EXPECT_EQ(finished().message,
            "Preparation stopped or failed. Check .lanternoak-setup.log in the game folder and the "
            "developer's ISO requirements; no original data was uploaded.");
  EXPECT_FALSE(current().data_prepared);
  EXPECT_FALSE(process_exists(*pid));
  // Once the poll has recorded the end nothing is running, so a second cancel is an error and
  // leaves the failed item alone.
  const auto again = preparation::cancel_preparation(core, JAK);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Preparation has already ended.");

  // Another run takes the failed item's place with a running one.
  ASSERT_TRUE(run(write_iso("game.iso", {{"wait", true}}), real()));
  const auto listed = preparation::describe_preparations(
      core.finished_preparations, core.running_preparations, clock.monotonic_now());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].status, "preparing");
  EXPECT_EQ(listed[0].message,
            "Preparing your original ISO locally. Closing lanternoak cancels preparation.");
  // This second extractor was told to wait as well, so it has to be stopped here or it would
  // outlive the test.
  preparation::stop_extractors(core);
}

TEST_F(Preparation, TheWindowCloseEndsTheExtractorAndRecordsNothing) {
  const auto report = scratch / "report.json";
  const auto iso = write_iso("game.iso", {{"report", report.string()}, {"wait", true}});
  const auto pid = run(iso, real());
  ASSERT_TRUE(pid) << pid.error();
  ASSERT_TRUE(test_support::read_launch_report(report));

  // No poll follows. The exit steps themselves must end the process and empty the running list,
  // and unlike a cancel they leave no failed item behind.
  commands::run_exit_steps(core);
  EXPECT_FALSE(process_exists(*pid));
  EXPECT_TRUE(core.running_preparations.empty());
  EXPECT_TRUE(core.finished_preparations.empty());
  EXPECT_FALSE(current().data_prepared);
  // Closing in the middle of a run changes nothing in the library, so no file is written.
  EXPECT_FALSE(fs::exists(core.library.path));
}

}  // namespace
