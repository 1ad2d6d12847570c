// The launch commands driven through the dispatcher, as the page calls them,
// over a game the library's import added: launching, stopping, and the
// guard that refuses to change a tracked game's files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "launching/play_tracking.hpp"
#include "platform/play_clock.hpp"
#include "support/hang_guard.hpp"
#include "support/library_commands_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using LaunchCommands = test_support::LibraryCommandsFixture;

// Follows one game from import to removal. The steps depend on each other: the refusals need a
// live process, and removal needs an accounting pass after the stop.
TEST_F(LaunchCommands, LaunchStopAndTheGuardThroughTheDispatcher) {
  fs::copy_file(test_support::record_launch_program(), scratch / "record_launch");
  ASSERT_FALSE(import_custom(scratch / "record_launch").starts_with("!"));
  // The import generates the id, so it has to be read back before any command can name the game.
  const auto id = only_game_id();
  const auto report = scratch / "report.json";
  const auto game = R"({"gameId":")" + id + R"("})";
  // The single quotes keep a report path with spaces in one argument, and --wait holds the process
  // open while the refusals are checked.
  EXPECT_EQ(call("save_launch_options", R"({"gameId":")" + id + R"(","arguments":"')" +
                                            report.string() + R"(' --wait","version":"v1"})"),
            "null");
  const auto pid = call("launch_game", game);
  ASSERT_FALSE(pid.starts_with("!")) << pid;
  ASSERT_TRUE(test_support::read_launch_report(report));
  // Every game-changing command now refuses.
  const std::string busy = "!Close the tracked game before changing its files.";
  EXPECT_EQ(call("launch_game", game), busy);
  EXPECT_EQ(call("remove_game", game), busy);
  EXPECT_EQ(call("rollback_game", game), busy);
  EXPECT_EQ(
      call("save_launch_options", R"({"gameId":")" + id + R"(","arguments":"","version":""})"),
      busy);
  EXPECT_EQ(call("choose_working_directory", R"({"gameId":")" + id + R"(","reset":true})"), busy);
  // An answer is queued so that a dialog, if shown, would not count as cancelled, which would
  // reply null instead of the refusal.
  dialogs.answers.push_back(scratch / "Game.exe");
  EXPECT_EQ(call("import_executable", game), busy);
  EXPECT_EQ(call("stop_game", game), "null");
  // Ended, and off the list once a pass has seen it.
  const auto deadline = test_support::hang_deadline();
  while (std::chrono::steady_clock::now() < deadline) {
    // The lock is taken anew in each round and released at its end, also on break, so the calls
    // after the loop can get at the store.
    auto core = store->lock();
    launching::account_tracked_games(**core, platform::play_clock());
    if ((*core)->running_games.empty()) break;
  }
  EXPECT_EQ(call("stop_game", game), "!The tracked process has already ended.");
  EXPECT_EQ(call("remove_game", game), "null");
  auto core = store->lock();
  EXPECT_TRUE((*core)->library.entries.empty());
  // Removing the game drops its library entry but keeps its play history, including the code 1 of
  // the stopped session.
  EXPECT_EQ((*core)->preferences.document->activity.at(id).sessions.at(0).exit_code, 1);
}

// Removing a game that is not in the library succeeds with null, while the other commands need an
// entry and refuse, each with its own message.
TEST_F(LaunchCommands, LaunchAndRemoveOfUnknownGames) {
  EXPECT_EQ(call("launch_game", R"({"gameId":"openmw"})"),
            "!Add an executable for this game first.");
  EXPECT_EQ(call("remove_game", R"({"gameId":"openmw"})"), "null");
  EXPECT_EQ(call("rollback_game", R"({"gameId":"openmw"})"), "!This game is not installed.");
  EXPECT_EQ(call("save_launch_options", R"({"gameId":"openmw","arguments":"","version":""})"),
            "!Add this game first.");
}

}  // namespace
