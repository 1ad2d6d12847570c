// Launch options, the launch command, and real starts of the record_launch
// test program (its argument vector, folder and exit code come back).
#include "launching/game_launch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "launching/play_tracking.hpp"
#include "library/executable_import.hpp"
#include "library/library_entries.hpp"
#include "platform/play_clock.hpp"
#include "support/fake_clock.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"
#include "support/scoped_variable.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::pe_bytes;
using test_support::ScratchFolder;
using test_support::write_file;

// Fixture whose tests each get their own scratch folder and a core keeping its data below it.
// Games come in through the library's real import, while starts use either the real services or
// fakes passed per call.
class GameLaunch : public ::testing::Test {
 protected:
  GameLaunch() : core(test_support::make_test_core(scratch / "data")) {}

  // Imports through the library so that the entry carries the digest which the launch command
  // later compares with the file. Adding the same id again accepts the file as it is now. A failed
  // assertion here leaves only this helper, and the test itself goes on.
  void add(const std::string& game_id, const fs::path& executable) {
    auto stored = library::import_local_executable(core.library, game_id, "Game", executable,
                                                   1'800'000'000'000, {});
    ASSERT_TRUE(stored) << stored.error();
  }

  // Runs passes until the game's record is gone (a real process: bounded
  // by a real-time limit, not a sleep for a fixed time).
  void await_end(const std::string& game_id) {
    const auto deadline = test_support::hang_deadline();
    // A finished process stays in running_games until an accounting pass notices it, so the loop
    // has to run the passes itself. If the deadline comes first, the assertion below reports the
    // game as still listed.
    while (core.running_games.contains(game_id) && std::chrono::steady_clock::now() < deadline) {
      launching::account_tracked_games(core, platform::play_clock());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(core.running_games.contains(game_id));
  }

  // Declared before core because members are initialised in this order and core's data path is
  // built from scratch. On teardown core goes first, while its folder still exists.
  ScratchFolder scratch;
  runtime::Core core;
};

TEST_F(GameLaunch, LaunchOptionsAreSplitCheckedAndStored) {
  // Options belong to a library entry, so without one there is nothing to store them in and the
  // call fails.
  auto missing = launching::set_launch_arguments(core.library, "custom-1", "-a", "");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Add this game first.");
  write_file(scratch / "Game.exe", pe_bytes(64));
  add("custom-1", scratch / "Game.exe");
  struct Case {
    std::string arguments;
    std::string version;
    std::string error;
  };
  // The order of checks shows in these cases. A single word of 4097 characters gets the message
  // about the whole text, while one of 1025 passes that check and gets the message about 32
  // arguments, which therefore also covers one overlong argument. The last case has valid
  // arguments, so only its 81-character version can fail.
  const Case refusals[] = {
      {"'open", "", "Close the quotation marks in your launch arguments."},
      {std::string(4097, 'x'), "", "Launch arguments are too long or contain invalid characters."},
      {std::string(1025, 'x'), "", "Use at most 32 launch arguments."},
      {"ok", std::string(81, 'v'), "Use text up to 80 characters, without control characters."},
  };
  for (const auto& c : refusals) {
    auto saved = launching::set_launch_arguments(core.library, "custom-1", c.arguments, c.version);
    ASSERT_FALSE(saved) << c.error;
    EXPECT_EQ(saved.error(), c.error);
  }
  // The "ok" case matters most here: its arguments were valid, yet they must not be stored when
  // the version beside them is refused.
  EXPECT_TRUE(core.library.entries.at("custom-1").arguments.empty());
  // Single quotes keep the space in one argument, \" inside double quotes becomes a plain quote,
  // and everything from # on is dropped as a comment. Three arguments remain, and the version
  // label loses its outer spaces.
  ASSERT_TRUE(launching::set_launch_arguments(core.library, "custom-1",
                                              R"(--data 'My Saves' "say \"hi\"" # note)", " 1.2 "));
  const auto& entry = core.library.entries.at("custom-1");
  EXPECT_EQ(entry.arguments, (std::vector<std::string>{"--data", "My Saves", "say \"hi\""}));
  EXPECT_EQ(entry.version_label, "1.2");
}

// One entry is taken through several states in turn. Each cause of refusal is undone before the
// next where it would otherwise hide it.
TEST_F(GameLaunch, TheLaunchCommandReviewsTheExecutable) {
  auto none = launching::prepare_launch_command(core.library, "custom-1");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Add an executable for this game first.");

  write_file(scratch / "games" / "Game.exe", pe_bytes(64));
  add("custom-1", scratch / "games" / "Game.exe");
  auto command = launching::prepare_launch_command(core.library, "custom-1");
  ASSERT_TRUE(command) << command.error();
  EXPECT_EQ(command->program, scratch / "games" / "Game.exe");
  // No working folder was chosen, so the executable's own folder is used. The games subfolder
  // makes that distinguishable from the scratch root.
  EXPECT_EQ(command->working_folder, scratch / "games");
  EXPECT_EQ(command->kind, library::ExecutableKind::windows_pe);

  // The stored digest in upper case never matches.
  auto& entry = core.library.entries.edit().at("custom-1");
  // Kept so the entry can be put back afterwards; otherwise the next refusal could come from the
  // altered digest instead of the altered file.
  const auto digest = entry.sha256;
  // The cast is needed because std::toupper is undefined for negative values, which a plain char
  // can hold.
  for (auto& c : entry.sha256) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::string changed =
      "This executable changed since import. Use Review executable to inspect and accept this "
      "version.";
  EXPECT_EQ(launching::prepare_launch_command(core.library, "custom-1").error(), changed);
  entry.sha256 = digest;
  // Replaced on disk after import.
  write_file(scratch / "games" / "Game.exe", pe_bytes(64) + "patched");
  EXPECT_EQ(launching::prepare_launch_command(core.library, "custom-1").error(), changed);
  // Importing again under the same id replaces the stored digest with that of the patched file, so
  // the command is accepted once more.
  add("custom-1", scratch / "games" / "Game.exe");  // the review accepts it
  ASSERT_TRUE(launching::prepare_launch_command(core.library, "custom-1"));

  // A chosen working folder that has gone away.
  core.library.entries.edit().at("custom-1").working_directory = scratch / "gone";
  // The executable is intact at this point, so the folder alone causes the refusal. A missing
  // chosen folder is an error and does not fall back to the executable's folder.
  EXPECT_EQ(launching::prepare_launch_command(core.library, "custom-1").error(),
            "The selected folder is unavailable.");
  // Moved executables fail their inspection.
  fs::remove(scratch / "games" / "Game.exe");
  // The working folder is still gone here, yet the message is about the executable: the executable
  // is inspected before the folder.
  EXPECT_EQ(launching::prepare_launch_command(core.library, "custom-1").error(),
            "The executable cannot be found.");
}

// The program lookup is passed in as a function, so these requests are built without wine being
// installed and without starting anything.
TEST_F(GameLaunch, WindowsExecutablesStartThroughWine) {
  const launching::LaunchCommand windows{
      "/games/Game.exe", {"-w", "two words"}, "/games", library::ExecutableKind::windows_pe};
  auto with_wine = launching::spawn_request_for(windows, [](std::string_view name) {
    return name == "wine" ? std::optional<fs::path>("/usr/bin/wine") : std::nullopt;
  });
  ASSERT_TRUE(with_wine);
  EXPECT_EQ(with_wine->program, "/usr/bin/wine");
  // The game's path becomes wine's first argument, ahead of the game's own, and "two words" stays
  // one argument because the list never passes through a shell.
  EXPECT_EQ(with_wine->arguments, (std::vector<std::string>{"/games/Game.exe", "-w", "two words"}));
  EXPECT_EQ(with_wine->working_folder, "/games");
  // A Windows executable with no wine to be found yields no request at all, rather than one naming
  // the executable itself.
  EXPECT_FALSE(
      launching::spawn_request_for(windows, [](std::string_view) { return std::nullopt; }));

  const launching::LaunchCommand native{
      "/games/run", {"-x"}, "/games", library::ExecutableKind::native};
  // The lookup finds nothing here either, but a native program needs no helper and keeps its own
  // path and arguments.
  auto direct = launching::spawn_request_for(native, [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->program, "/games/run");
  EXPECT_EQ(direct->arguments, std::vector<std::string>{"-x"});
}

TEST_F(GameLaunch, WithoutWineOnThePathTheStartSaysWhatIsMissing) {
  const char* missing =
      "Windows games start through wine, and wine is not on the PATH. Install it (on Debian or "
      "Ubuntu: sudo apt install wine) and try again.";
  write_file(scratch / "Game.exe", pe_bytes(64));
  add("custom-1", scratch / "Game.exe");
  // The launcher's own PATH, with a wine that is not a program and one in a
  // relative folder, neither of which counts.
  write_file(scratch / "bin" / "wine", "not a program");
  fs::create_directories(scratch / "relative");
  // Unlike the file in bin, this one is marked as a program, so it is its place in a relative
  // folder that has to rule it out.
  write_file(scratch / "relative" / "wine", "#!/bin/sh\n", true);
  // The trailing colon adds an empty entry, which by POSIX convention means the current folder.
  // The list thus holds one absolute entry and two that are not.
  const std::string path = (scratch / "bin").string() + ":relative:";
  const test_support::ScopedVariable no_wine("PATH", path.c_str());
  test_support::FakeSpawner spawner;
  // Only the spawner is replaced. The program lookup stays the default one, which is what makes
  // the PATH set above count.
  auto started = launching::start_tracked_game(core, "custom-1", {.spawner = &spawner});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), missing);
  // The refusal comes before any effect: nothing was spawned, no game is tracked and no activity
  // entry was created for it.
  EXPECT_TRUE(spawner.requests.empty());
  EXPECT_TRUE(core.running_games.empty());
  EXPECT_FALSE(core.preferences.document->activity.contains("custom-1"));

  // Once wine is there, the same start goes through it.
  write_file(scratch / "bin" / "wine", "#!/bin/sh\n", true);
  // PATH is still the one set above and the game is not imported again, so the lookup must be made
  // afresh at each start.
  ASSERT_TRUE(launching::start_tracked_game(core, "custom-1", {.spawner = &spawner}));
  ASSERT_EQ(spawner.requests.size(), 1u);
  EXPECT_EQ(spawner.requests[0].program, scratch / "bin" / "wine");
}

TEST_F(GameLaunch, ARealGameGetsItsArgumentsFolderAndExitCode) {
  // The test program, linked into a game folder of its own.
  fs::create_directories(scratch / "game" / "saves");
  // The program sits in game while the chosen folder is game/saves, so the report can tell the
  // chosen folder from the default one.
  fs::copy_file(test_support::record_launch_program(), scratch / "game" / "record_launch");
  add("custom-1", scratch / "game" / "record_launch");
  const auto report = scratch / "report.json";
  // The first argument is the path the program writes its report to, quoted in case it contains
  // spaces. After C++ unescaping, "\$HOME" reaches the splitter and becomes the literal text
  // $HOME; '*' likewise stays a star. The last argument, --exit=7, sets the exit code checked at
  // the end.
  ASSERT_TRUE(launching::set_launch_arguments(
      core.library, "custom-1", "'" + report.string() + "' 'two words' \"\\$HOME\" '*' --exit=7",
      ""));
  ASSERT_TRUE(library::set_working_directory(core.library, "custom-1", scratch / "game" / "saves"));
  auto pid = launching::start_tracked_game(core, "custom-1");
  ASSERT_TRUE(pid) << pid.error();
  EXPECT_EQ(core.running_games.at("custom-1").pid, *pid);
  const auto recorded = test_support::read_launch_report(report);
  ASSERT_TRUE(recorded);
  // The recorded list starts after the report path. Neither $HOME nor * was expanded.
  EXPECT_EQ(recorded->arguments, (std::vector<std::string>{"two words", "$HOME", "*", "--exit=7"}));
  EXPECT_EQ(recorded->working_folder, (scratch / "game" / "saves").string());
  // The session and its exit code are read only after this, since it is the accounting pass that
  // sees the process end.
  await_end("custom-1");
  const auto& activity = core.preferences.document->activity.at("custom-1");
  EXPECT_EQ(activity.launches, 1u);
  ASSERT_EQ(activity.sessions.size(), 1u);
  EXPECT_EQ(activity.sessions[0].exit_code, 7);
}

TEST_F(GameLaunch, StoppingARealGameEndsItAndRecordsCodeOne) {
  fs::copy_file(test_support::record_launch_program(), scratch / "record_launch");
  add("custom-1", scratch / "record_launch");
  const auto report = scratch / "report.json";
  // With --wait the program keeps running after writing its report, so there is a live process to
  // stop.
  ASSERT_TRUE(launching::set_launch_arguments(core.library, "custom-1",
                                              "'" + report.string() + "' --wait", ""));
  // A game that was never started gets the same answer as one that has ended, because neither is
  // tracked.
  EXPECT_EQ(launching::stop_tracked_game(core, "custom-1").error(),
            "The tracked process has already ended.");
  ASSERT_TRUE(launching::start_tracked_game(core, "custom-1"));
  // The report proves that the program is up and running before it is told to stop.
  ASSERT_TRUE(test_support::read_launch_report(report));
  ASSERT_TRUE(launching::stop_tracked_game(core, "custom-1"));
  // Still listed until a pass sees the end.
  EXPECT_TRUE(core.running_games.contains("custom-1"));
  await_end("custom-1");
  const auto& sessions = core.preferences.document->activity.at("custom-1").sessions;
  ASSERT_EQ(sessions.size(), 1u);
  // A stopped game is recorded with code 1, not with a number derived from a signal.
  EXPECT_EQ(sessions[0].exit_code, 1);
}

TEST_F(GameLaunch, AManagedCopyWaitingForItsDataCannotStart) {
  const std::string game = "jak-and-daxter-opengoal";
  write_file(scratch / "Game.exe", pe_bytes(64));
  add(game, scratch / "Game.exe");
  auto& entry = core.library.entries.edit().at(game);
  // A freshly made installation does not count as having its data prepared, which is what blocks
  // the first start.
  entry.managed = library::ManagedInstallation{};
  test_support::FakeSpawner spawner;
  test_support::FakeClock clock;
  clock.set_unix_millis(1'800'000'000'000);
  // All services are supplied, so no real process, clock or PATH is involved. The lookup answers
  // with the same wine path for whatever name it is given.
  launching::LaunchServices services{&spawner, &clock,
                                     [](std::string_view) { return fs::path("/usr/bin/wine"); }};
  auto refused = launching::start_tracked_game(core, game, services);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Prepare your original PS2 ISO before launching this managed OpenGOAL copy.");
  EXPECT_TRUE(spawner.requests.empty());
  // The reference still points at the stored entry, so this flag is the only thing that differs
  // between the refused start and the accepted one.
  entry.managed->current.data_prepared = true;
  ASSERT_TRUE(launching::start_tracked_game(core, game, services));
  ASSERT_EQ(spawner.requests.size(), 1u);
  EXPECT_EQ(spawner.requests[0].program, "/usr/bin/wine");
  // No launch options were saved, so wine receives just the executable's path.
  EXPECT_EQ(spawner.requests[0].arguments,
            std::vector<std::string>{(scratch / "Game.exe").string()});
}

}  // namespace
