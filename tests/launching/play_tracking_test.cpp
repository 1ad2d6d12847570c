// Play tracking with a stand-in process and a clock the test moves: no test
// here waits for real time.
#include "launching/play_tracking.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/busy_guard.hpp"
#include "launching/game_launch.hpp"
#include "library/executable_import.hpp"
#include "preferences/preferences_loading.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::FakeChild;

// Each test's clock begins at this Unix millisecond value, so stored times can be compared
// exactly: a run that starts at once and lasts 25 s must be stored as ending at START_MS + 25'000.
constexpr std::int64_t START_MS = 1'800'000'000'000;

// Gives each test a core over its own scratch folder with one imported game, custom-1. The spawner
// hands out fake children, so a test ends a game by setting the child's exit_code and letting the
// next accounting pass see it.
class PlayTracking : public ::testing::Test {
 protected:
  // The script is written with its run bit because a file without the .exe ending is accepted only
  // when it is runnable and has a native start such as #!. EXPECT is used since GoogleTest's fatal
  // assertions cannot be used in a constructor.
  PlayTracking() : core(test_support::make_test_core(scratch.path() / "data")) {
    clock.set_unix_millis(START_MS);
    test_support::write_file(scratch / "games" / "run.sh", "#!/bin/sh\n", true);
    auto added = library::import_local_executable(core.library, "custom-1", "Game",
                                                  scratch / "games" / "run.sh", START_MS, {});
    EXPECT_TRUE(added) << added.error();
  }

  // The result points at the fixture's spawner and clock and must not outlive them. The callback
  // finds nothing, whatever text it is asked for.
  launching::LaunchServices services() {
    return {&spawner, &clock, [](std::string_view) { return std::nullopt; }};
  }

  // The returned state is the test's handle on the run: through it the run is ended or its polls
  // are made to fail. A test with several runs calls this again for each, because back() then
  // names another child.
  FakeChild::State& start(const std::string& game_id = "custom-1") {
    auto pid = launching::start_tracked_game(core, game_id, services());
    EXPECT_TRUE(pid) << pid.error();
    return *spawner.children.back();
  }

  // One maintenance pass a second, `seconds` times.
  void tick(int seconds) {
    // The clock moves before each pass, so after tick(n) the last pass has seen all n seconds. One
    // jump of 12 s would be credited whole, where twelve single steps credit 10 s and leave 2 s
    // waiting.
    for (int i = 0; i < seconds; ++i) {
      clock.advance(1s);
      launching::account_tracked_games(core, clock);
    }
  }

  // Reads the document in memory, not the file. at() throws when the game has no record, so tests
  // that expect none ask contains() instead.
  const preferences::Activity& activity(const std::string& game_id = "custom-1") {
    return core.preferences.document->activity.at(game_id);
  }

  // Loads the file afresh, which proves that a value was saved and not just held in memory. The
  // second argument lies an hour past START_MS, beyond the time reached by the tests that read
  // back; the longest of them runs 496 s.
  preferences::Activity activity_on_disk(const std::string& game_id = "custom-1") {
    auto state = preferences::load_preferences_document(core.preferences.path,
                                                        std::uint64_t(START_MS + 3'600'000));
    EXPECT_TRUE(state) << state.error();
    return state->document->activity.at(game_id);
  }

  // Declared first because core is built from its path. Members are destroyed in reverse order, so
  // the folder also outlives the core.
  test_support::ScratchFolder scratch;
  runtime::Core core;
  test_support::FakeClock clock;
  test_support::FakeSpawner spawner;
};

// The launch itself saves the launch count: no accounting pass has run when the file is read back.
// The new record starts with nothing booked.
TEST_F(PlayTracking, ALaunchIsCountedAndTracked) {
  start();
  ASSERT_TRUE(core.running_games.contains("custom-1"));
  const auto& record = core.running_games.at("custom-1");
  EXPECT_EQ(record.started_at, std::uint64_t(START_MS));
  EXPECT_EQ(record.booked_seconds, 0u);
  EXPECT_TRUE(record.counts_play_time);
  EXPECT_EQ(activity().launches, 1u);
  EXPECT_EQ(activity().last_played, std::uint64_t(START_MS));
  EXPECT_EQ(activity_on_disk().launches, 1u);
  // Started directly, in the executable's folder.
  ASSERT_EQ(spawner.requests.size(), 1u);
  EXPECT_EQ(spawner.requests[0].program, scratch / "games" / "run.sh");
  EXPECT_EQ(spawner.requests[0].working_folder, scratch / "games");
  // A tracked game cannot be started again.
  auto again = launching::start_tracked_game(core, "custom-1", services());
  // The refusal comes before the spawner is asked, so a second try neither adds a process nor
  // raises the launch count.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Close the tracked game before changing its files.");
  EXPECT_EQ(spawner.requests.size(), 1u);
  EXPECT_EQ(activity().launches, 1u);
}

// One run passes through three credits: 10 s at the tenth second, 10 s at the twentieth, and the
// last 5 s when the exit is seen. The credit at the end does not wait for ten seconds to gather,
// so the remainder is not lost.
TEST_F(PlayTracking, ARunOf25SecondsIsCreditedInStepsAndInFull) {
  auto& child = start();
  std::vector<std::uint64_t> totals;
  for (int second = 1; second <= 24; ++second) {
    tick(1);
    // totals[i] holds the total after second i + 1, which is why index 8 stands for 9 s.
    totals.push_back(activity().total_seconds);
  }
  // Credited only once 10 unaccounted seconds have gathered.
  EXPECT_EQ(totals[8], 0u);    // 9 s
  EXPECT_EQ(totals[9], 10u);   // 10 s
  EXPECT_EQ(totals[18], 10u);  // 19 s
  EXPECT_EQ(totals[19], 20u);  // 20 s
  EXPECT_EQ(totals[23], 20u);  // 24 s
  EXPECT_EQ(activity().last_session_seconds, 20u);
  child.exit_code = 3;
  tick(1);
  EXPECT_FALSE(core.running_games.contains("custom-1"));
  EXPECT_TRUE(child.released);
  // The child ended by itself, so its handle is given back without a termination.
  EXPECT_EQ(child.terminations, 0);
  const auto stored = activity_on_disk();
  EXPECT_EQ(stored.total_seconds, 25u);
  EXPECT_EQ(stored.last_session_seconds, 25u);
  ASSERT_EQ(stored.sessions.size(), 1u);
  EXPECT_EQ(
      stored.sessions[0],
      (preferences::PlaySession{std::uint64_t(START_MS), std::uint64_t(START_MS + 25'000), 25, 3}));
}

// The state document reads a game's start on the steady clock, play time
// on the play clock, which also counts the hours the machine slept: the two
// readings mean nothing against each other. A game started after a night
// of sleep is credited the seconds it ran, on the play clock alone, and a
// night it slept through while running.
TEST_F(PlayTracking, PlayTimeIsMeasuredOnThePlayClockAlone) {
  // This clock is never advanced, so the seconds credited below can only come from the play clock.
  test_support::FakeClock steady;
  clock.advance(std::chrono::hours(8));  // asleep before the launch
  auto launched = launching::start_tracked_game(
      core, "custom-1", {&spawner, &clock, [](std::string_view) { return std::nullopt; }, &steady});
  ASSERT_TRUE(launched) << launched.error();
  auto& child = *spawner.children.back();
  clock.advance(20s);
  clock.advance(std::chrono::hours(2));  // asleep while it runs
  clock.advance(5s);
  child.exit_code = 0;
  launching::account_tracked_games(core, clock);
  // 20 s + 7'200 s + 5 s = 7'225 s, credited by a single pass. The eight hours before the launch
  // are not in the sum, since counting starts with the launch.
  EXPECT_EQ(activity().total_seconds, 7'225u);
  ASSERT_EQ(activity().sessions.size(), 1u);
  EXPECT_EQ(activity().sessions[0].seconds, 7'225u);
}

TEST_F(PlayTracking, ARunUnderTenSecondsIsCreditedWhenItEnds) {
  auto& child = start();
  tick(2);
  EXPECT_EQ(activity().total_seconds, 0u);
  child.exit_code = 0;
  tick(1);
  EXPECT_EQ(activity().total_seconds, 3u);
  ASSERT_EQ(activity().sessions.size(), 1u);
  EXPECT_EQ(activity().sessions[0].seconds, 3u);
  EXPECT_EQ(activity().sessions[0].exit_code, 0);
  EXPECT_TRUE(core.running_games.empty());
}

// The clock stands still between tick(run) and the extra pass that sees the exit, so run n lasts
// exactly n seconds. The exit code doubles as the run's number. Only the session list is cut at
// 30: the launch count and the total still cover all 31 runs, 1 + 2 + ... + 31 = 496 s.
TEST_F(PlayTracking, TheThirtyFirstSessionDropsTheOldest) {
  for (int run = 1; run <= 31; ++run) {
    auto& child = start();
    tick(run);  // run n lasts n seconds
    child.exit_code = run;
    launching::account_tracked_games(core, clock);
  }
  const auto stored = activity_on_disk();
  ASSERT_EQ(stored.sessions.size(), 30u);
  EXPECT_EQ(stored.sessions.front().exit_code, 31);  // newest first
  EXPECT_EQ(stored.sessions.back().exit_code, 2);    // the first run is gone
  EXPECT_EQ(stored.launches, 31u);
  EXPECT_EQ(stored.total_seconds, 31u * 32u / 2u);
}

// The exit code is set from the start, but failing polls hide it, so the game stays tracked and
// gets its 10 s step. Once a poll works the exit is seen and the other 3 s are booked, which makes
// 13 s.
TEST_F(PlayTracking, AFailedQueryCountsAsRunning) {
  auto& child = start();
  child.poll_fails = true;
  child.exit_code = 0;
  tick(12);
  EXPECT_TRUE(core.running_games.contains("custom-1"));
  EXPECT_EQ(activity().total_seconds, 10u);
  EXPECT_TRUE(activity().sessions.empty());
  child.poll_fails = false;
  tick(1);
  EXPECT_FALSE(core.running_games.contains("custom-1"));
  EXPECT_EQ(activity().total_seconds, 13u);
}

TEST_F(PlayTracking, AFailedSaveWarnsAndIsCreditedOnceSavingWorksAgain) {
  auto& child = start();
  const auto good_path = core.preferences.path;
  // A folder where the file should be makes every save fail.
  core.preferences.path = scratch / "blocked" / "preferences-v1.json";
  // The name "blocked" is taken by a plain file, so no folder can be made there and nothing can be
  // saved beneath it.
  test_support::write_file(scratch / "blocked", "a file, not a folder");
  tick(15);
  EXPECT_TRUE(core.running_games.contains("custom-1"));
  // A failed save moves neither booked_seconds nor the total, so the time keeps gathering as
  // unbooked. The first pass that can save then credits all 16 s at once.
  EXPECT_EQ(core.running_games.at("custom-1").booked_seconds, 0u);
  EXPECT_EQ(activity().total_seconds, 0u);
  EXPECT_EQ(core.warning, "The local data folder is not writable.");
  core.preferences.path = good_path;
  tick(1);
  EXPECT_EQ(activity().total_seconds, 16u);
  EXPECT_EQ(core.running_games.at("custom-1").booked_seconds, 16u);
  child.exit_code = 0;
  tick(1);
  EXPECT_EQ(activity_on_disk().total_seconds, 17u);
}

// A running game can be credited by a later pass, but an ended one is dropped at once, and its 5 s
// and its session go with it. Keeping the record would block the next launch, because a tracked
// game cannot be started again.
TEST_F(PlayTracking, AnExitedGameLeavesEvenWhenItsSessionCannotBeSaved) {
  auto& child = start();
  tick(4);
  core.preferences.path = scratch / "blocked" / "preferences-v1.json";
  test_support::write_file(scratch / "blocked", "a file, not a folder");
  child.exit_code = 0;
  tick(1);
  EXPECT_TRUE(core.running_games.empty());
  EXPECT_EQ(core.warning, "The local data folder is not writable.");
  EXPECT_EQ(activity().total_seconds, 0u);
  EXPECT_TRUE(activity().sessions.empty());
}

// Closing books the 4 s gathered since the last step and writes a session for a game that is still
// running, hence the missing exit code. The child is released and not terminated.
TEST_F(PlayTracking, ClosingTheLauncherClosesSessionsAndLeavesGamesRunning) {
  auto& child = start();
  tick(14);
  ASSERT_EQ(activity().total_seconds, 10u);
  launching::close_tracked_games(core, clock);
  EXPECT_TRUE(core.running_games.empty());
  EXPECT_EQ(child.terminations, 0);
  EXPECT_TRUE(child.released);
  const auto stored = activity_on_disk();
  EXPECT_EQ(stored.total_seconds, 14u);
  ASSERT_EQ(stored.sessions.size(), 1u);
  EXPECT_EQ(stored.sessions[0].seconds, 14u);
  EXPECT_EQ(stored.sessions[0].exit_code, std::nullopt);
}

TEST_F(PlayTracking, ASetupToolCopyIsTrackedButNotCounted) {
  // A managed installation of a project whose support mode is "setup".
  const std::string game = "blinx-2-masters-of-time-space";
  auto entry = core.library.entries.at("custom-1");
  entry.game_id = game;
  entry.custom = false;
  entry.managed = library::ManagedInstallation{};
  core.library.entries.edit().emplace(game, entry);
  auto& child = start(game);
  EXPECT_FALSE(core.running_games.at(game).counts_play_time);
  // 31 s pass in all, enough for three credit steps, and still no activity record appears, not
  // even for the launch.
  tick(30);
  child.exit_code = 0;
  tick(1);
  EXPECT_TRUE(core.running_games.empty());
  EXPECT_FALSE(core.preferences.document->activity.contains(game));
  // The same game added as a hand-picked executable counts.
  core.library.entries.edit().at(game).managed.reset();
  start(game);
  EXPECT_TRUE(core.running_games.at(game).counts_play_time);
  EXPECT_EQ(activity(game).launches, 1u);
}

// The process is already running when the launch is saved. If that save fails, the process is
// terminated, so that no game runs on without a record.
TEST_F(PlayTracking, ALaunchThatCannotBeRecordedIsTakenBack) {
  core.preferences.path = scratch / "blocked" / "preferences-v1.json";
  test_support::write_file(scratch / "blocked", "a file, not a folder");
  auto pid = launching::start_tracked_game(core, "custom-1", services());
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error(), "The local data folder is not writable.");
  ASSERT_EQ(spawner.children.size(), 1u);
  EXPECT_EQ(spawner.children[0]->terminations, 1);
  EXPECT_TRUE(core.running_games.empty());
}

// Here the start fails before there is anything to undo: the activity record is made only for a
// process that did start.
TEST_F(PlayTracking, AProgramThatCannotStartLeavesNoRecord) {
  spawner.refuse = true;
  auto pid = launching::start_tracked_game(core, "custom-1", services());
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error(), "Windows could not start this executable.");
  EXPECT_TRUE(core.running_games.empty());
  EXPECT_FALSE(core.preferences.document->activity.contains("custom-1"));
}

}  // namespace
