// The library and game commands driven through the dispatcher, as the page
// calls them: synchronous ones answer at once, the dialog commands answer
// from their task.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "documents/document_store.hpp"
#include "json/reader.hpp"
#include "launching/play_tracking.hpp"
#include "library/library_entries.hpp"
#include "platform/play_clock.hpp"
#include "support/command_calls.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::pe_bytes;
using test_support::write_file;

// Answers dialogs from a list and remembers what each one asked.
class ListedDialogs final : public platform::Dialogs {
 public:
  // Takes the answers in the order they were queued. An empty list gives nullopt, the same as a
  // cancelled dialog, so a forgotten answer shows up as a null reply and not as a hang.
  std::optional<fs::path> show(platform::DialogKind kind,
                               const platform::DialogOptions& options) override {
    // Dialogs can be asked for from several threads at once, as the concurrent import test does,
    // and both containers change here.
    std::lock_guard lock(mutex);
    asked.push_back({kind, options});
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::mutex mutex;
  // A queued nullopt stands for a dialog the user cancels; it is used up like any other answer.
  std::deque<std::optional<fs::path>> answers;
  std::vector<std::pair<platform::DialogKind, platform::DialogOptions>> asked;
};

// Fixture that runs commands against a real store in a scratch folder, with only the dialogs
// scripted. Tests queue answers, make a call, then look at the reply, the recorded dialogs or the
// store.
class LibraryCommands : public ::testing::Test {
 protected:
  LibraryCommands()
      : application({.host = nullptr, .opener = nullptr, .dialogs = &dialogs, .context = nullptr}),
        store(runtime::make_shared_store(test_support::make_test_core(scratch / "data"))) {
    // Commands find the store under this name, so it has to be in place before the first call. It
    // is the same shared store the tests lock, which lets them see what a command changed.
    application.states().put(commands::STORE_STATE, store);
    write_file(scratch / "Game.exe", pe_bytes(64));
  }

  // The reply JSON, or "!" followed by the failure text.
  std::string call(const std::string& command, std::string_view arguments) {
    return test_support::call_command(application, command, arguments);
  }

  // The answer is queued before the call because the dialog takes it while the command runs. The
  // title goes into the JSON unescaped, so it must not contain quotes or backslashes.
  std::string import_custom(const fs::path& picked, const std::string& title = "My Game") {
    dialogs.answers.push_back(picked);
    const auto reply = call("import_executable", R"({"title":")" + title + R"("})");
    return reply;
  }

  // Meant for tests that have imported exactly one game, whose generated id they cannot know
  // beforehand. The lock is released on return.
  std::string only_game_id() {
    auto core = store->lock();
    EXPECT_EQ((*core)->library.entries.size(), 1u);
    return (*core)->library.entries.begin()->first;
  }

  test_support::ScratchFolder scratch;
  // Declared before application, which is given its address, so the dialogs outlive it.
  ListedDialogs dialogs;
  commands::Application application;
  commands::SharedCore store;
};

// The spaces around the title are trimmed before it is used, so both the reply and the dialog's
// caption show "Space Game".
TEST_F(LibraryCommands, ImportAddsACustomGameAndRepliesItsView) {
  const auto reply = import_custom(scratch / "Game.exe", "  Space Game  ");
  ASSERT_FALSE(reply.starts_with("!")) << reply;
  const auto view = *json::parse(reply);
  EXPECT_TRUE(view["gameId"].get<std::string>().starts_with("custom-"));
  EXPECT_EQ(view["title"], "Space Game");
  EXPECT_EQ(view["executable"], (scratch / "Game.exe").string());
  EXPECT_EQ(view["custom"], true);
  EXPECT_EQ(view["managed"], false);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].first, platform::DialogKind::open_file);
  EXPECT_EQ(dialogs.asked[0].second.title, "Choose the executable for Space Game");
  ASSERT_EQ(dialogs.asked[0].second.filters.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].second.filters[0].name, "Windows executable");
  EXPECT_EQ(dialogs.asked[0].second.filters[0].extensions, std::vector<std::string>{"exe"});
}

// Imports without a game id that run at once, many in one millisecond:
// every one is answered with its own entry, and all of them reach the disk.
TEST_F(LibraryCommands, ConcurrentCustomImportsNeverReplaceEachOther) {
  constexpr int imports = 24;
  {
    // All answers are queued before any thread starts, and all name the same file, so it does not
    // matter which import takes which answer.
    std::lock_guard lock(dialogs.mutex);
    for (int i = 0; i < imports; ++i) dialogs.answers.push_back(scratch / "Game.exe");
  }
  std::vector<std::future<std::string>> replies;
  // The async policy forces separate threads; with the default one the calls might run one after
  // another inside get. The index is captured by value because the loop changes it while the
  // threads run.
  for (int i = 0; i < imports; ++i)
    replies.push_back(std::async(std::launch::async, [this, i] {
      return call("import_executable", R"({"title":"Game )" + std::to_string(i) + R"("})");
    }));
  // A set folds equal ids together, so two imports that were given the same id would leave fewer
  // than 24 here.
  std::set<std::string> ids;
  for (auto& reply : replies) {
    const auto text = reply.get();
    ASSERT_FALSE(text.starts_with("!")) << text;
    ids.insert((*json::parse(text))["gameId"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), std::size_t{imports});
  for (const auto& id : ids) EXPECT_TRUE(library::is_custom_game_id(id)) << id;
  // Reads the saved file instead of the store in memory, so an import overwritten by a later save
  // would be missed here.
  auto on_disk = documents::load_local_document<library::LibraryDocument>(
      scratch / "data" / "library-v1.json", 1 << 20);
  ASSERT_TRUE(on_disk) << on_disk.error();
  std::set<std::string> stored;
  for (const auto& [id, entry] : on_disk->entries) stored.insert(id);
  EXPECT_EQ(stored, ids);
}

TEST_F(LibraryCommands, ImportRefusals) {
  struct Case {
    std::string arguments;
    std::optional<fs::path> answer;  // pushed when the dialog is expected
    bool dialog;
    std::string reply;
  };
  // The first four cases are refused before a dialog opens: a missing, blank or null title counts
  // as no title, and an unknown id fails even without one. In the rest the dialog opens, and
  // cancelling it is a plain null reply, not a failure.
  const Case cases[] = {
      {R"({})", {}, false, "!Give your game a title."},
      {R"({"title":"   "})", {}, false, "!Give your game a title."},
      {R"({"title":null})", {}, false, "!Give your game a title."},
      {R"({"gameId":"not-a-known-game"})", {}, false, "!Unknown game."},
      {R"({"title":"x"})", std::nullopt, true, "null"},
      {R"({"title":"x"})", fs::path("relative/Game.exe"), true, "!Choose a local executable."},
      {R"({"title":"x"})", scratch / "Missing.exe", true, "!The executable cannot be found."},
  };
  for (const auto& c : cases) {
    dialogs.asked.clear();
    // Queued only when a dialog is expected, since an unused answer would stay in the list and be
    // taken by a later case.
    if (c.dialog) dialogs.answers.push_back(c.answer);
    EXPECT_EQ(call("import_executable", c.arguments), c.reply) << c.arguments;
    EXPECT_EQ(dialogs.asked.size(), c.dialog ? 1u : 0u) << c.arguments;
  }
  auto core = store->lock();
  // Refused and cancelled imports leave no partial entry behind.
  EXPECT_TRUE((*core)->library.entries.empty());
}

TEST_F(LibraryCommands, ImportForACatalogueGameUsesItsTitle) {
  dialogs.answers.push_back(scratch / "Game.exe");
  // Both an id and a title are sent, to show that the catalogue's title wins over the one
  // supplied.
  const auto reply = call("import_executable", R"({"gameId":"openmw","title":"Ignored"})");
  ASSERT_FALSE(reply.starts_with("!")) << reply;
  const auto view = *json::parse(reply);
  EXPECT_EQ(view["gameId"], "openmw");
  EXPECT_EQ(view["custom"], false);
  EXPECT_NE(view["title"], "Ignored");
  // Compared with the title in the reply, so the test does not depend on the catalogue's exact
  // wording.
  EXPECT_EQ(dialogs.asked[0].second.title,
            "Choose the executable for " + view["title"].get<std::string>());
}

// Keeps a real process alive while each command that would alter the game is tried, then stops it
// and shows that removal works again.
TEST_F(LibraryCommands, LaunchStopAndTheGuardThroughTheDispatcher) {
  fs::copy_file(test_support::record_launch_program(), scratch / "record_launch");
  ASSERT_FALSE(import_custom(scratch / "record_launch").starts_with("!"));
  const auto id = only_game_id();
  const auto report = scratch / "report.json";
  const auto game = R"({"gameId":")" + id + R"("})";
  // The report path is the program's first argument. The --wait after it stops the process from
  // ending by itself before the refusals are checked.
  EXPECT_EQ(call("save_launch_options", R"({"gameId":")" + id + R"(","arguments":"')" +
                                            report.string() + R"(' --wait","version":"v1"})"),
            "null");
  const auto pid = call("launch_game", game);
  ASSERT_FALSE(pid.starts_with("!")) << pid;
  // Once the report can be read the program has really started, so what follows acts on a live
  // process.
  ASSERT_TRUE(test_support::read_launch_report(report));
  // Every game-changing command now refuses.
  const std::string busy = "!Close the tracked game before changing its files.";
  // The guard covers a second launch too, so one game cannot be tracked twice.
  EXPECT_EQ(call("launch_game", game), busy);
  EXPECT_EQ(call("remove_game", game), busy);
  EXPECT_EQ(call("rollback_game", game), busy);
  EXPECT_EQ(
      call("save_launch_options", R"({"gameId":")" + id + R"(","arguments":"","version":""})"),
      busy);
  EXPECT_EQ(call("choose_working_directory", R"({"gameId":")" + id + R"(","reset":true})"), busy);
  dialogs.answers.push_back(scratch / "Game.exe");
  EXPECT_EQ(call("import_executable", game), busy);
  EXPECT_EQ(call("stop_game", game), "null");
  // Ended, and off the list once a pass has seen it.
  const auto deadline = test_support::hang_deadline();
  // Stopping does not take the game off the list by itself; a pass has to see the end. Each round
  // holds the lock only for its own pass.
  while (std::chrono::steady_clock::now() < deadline) {
    auto core = store->lock();
    launching::account_tracked_games(**core, platform::play_clock());
    if ((*core)->running_games.empty()) break;
  }
  EXPECT_EQ(call("stop_game", game), "!The tracked process has already ended.");
  EXPECT_EQ(call("remove_game", game), "null");
  auto core = store->lock();
  EXPECT_TRUE((*core)->library.entries.empty());
  // Play history is kept in the preferences, apart from the library, and so outlives the removed
  // entry.
  EXPECT_EQ((*core)->preferences.document->activity.at(id).sessions.at(0).exit_code, 1);
}

TEST_F(LibraryCommands, WorkingFolderCommand) {
  ASSERT_FALSE(import_custom(scratch / "Game.exe").starts_with("!"));
  const auto id = only_game_id();
  // Builds the arguments for both forms of the command: false asks for a folder through the
  // dialog, true clears the stored one.
  const auto args = [&](bool reset) {
    return R"({"gameId":")" + id + R"(","reset":)" + (reset ? "true" : "false") + "}";
  };
  fs::create_directories(scratch / "saves");
  // Forgets the dialog shown by the import above, so the count below covers this command alone.
  dialogs.asked.clear();
  dialogs.answers.push_back(scratch / "saves");
  EXPECT_EQ(call("choose_working_directory", args(false)), "null");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].first, platform::DialogKind::pick_folder);
  EXPECT_EQ(dialogs.asked[0].second.title, "Choose the game's working folder");
  {
    // The inner block gives the lock back before the next command needs the store.
    auto core = store->lock();
    EXPECT_EQ((*core)->library.entries.at(id).working_directory, scratch / "saves");
  }
  // Cancelling is answered with null like a success, so only the stored folder, checked further
  // down, shows that nothing changed.
  dialogs.answers.push_back(std::nullopt);
  EXPECT_EQ(call("choose_working_directory", args(false)), "null");
  // A relative path is refused for its form, even though a folder named saves exists in the
  // scratch folder.
  dialogs.answers.push_back(fs::path("saves"));
  EXPECT_EQ(call("choose_working_directory", args(false)), "!Choose a local folder.");
  write_file(scratch / "file", "x");
  dialogs.answers.push_back(scratch / "file");
  EXPECT_EQ(call("choose_working_directory", args(false)), "!Choose a folder.");
  {
    auto core = store->lock();
    // The cancelled dialog and both refused answers have left the earlier choice in place.
    EXPECT_EQ((*core)->library.entries.at(id).working_directory, scratch / "saves");
  }
  dialogs.asked.clear();
  // A reset needs no answer from the user, so no dialog opens and the stored folder becomes empty
  // again.
  EXPECT_EQ(call("choose_working_directory", args(true)), "null");
  EXPECT_TRUE(dialogs.asked.empty());
  {
    auto core = store->lock();
    EXPECT_EQ((*core)->library.entries.at(id).working_directory, std::nullopt);
  }
  // Even a reset, which has nothing to clear here, requires the game to be in the library.
  EXPECT_EQ(call("choose_working_directory", R"({"gameId":"custom-9","reset":true})"),
            "!Add this game first.");
}

// Uses an id the catalogue knows but the library has no entry for, so the refusals are about the
// missing entry and not about an unknown game.
TEST_F(LibraryCommands, LaunchAndRemoveOfUnknownGames) {
  EXPECT_EQ(call("launch_game", R"({"gameId":"openmw"})"),
            "!Add an executable for this game first.");
  EXPECT_EQ(call("remove_game", R"({"gameId":"openmw"})"), "null");
  EXPECT_EQ(call("rollback_game", R"({"gameId":"openmw"})"), "!This game is not installed.");
  EXPECT_EQ(call("save_launch_options", R"({"gameId":"openmw","arguments":"","version":""})"),
            "!Add this game first.");
}

}  // namespace
