// The progress commands through the dispatcher, with folder answers scripted
// as DORVO_DIALOG_ANSWERS scripts them.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/linux/headless_dialogs.hpp"
#include "support/blocked_save.hpp"
#include "support/command_calls.hpp"
#include "support/core_records.hpp"
#include "support/launch_fixtures.hpp"
#include "support/progress_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// The scripted dialogs, remembering each title they were asked with.
class RecordedDialogs final : public platform::Dialogs {
 public:
  // The scripted dialogs take their replies from this file, which the fixture rewrites before each
  // call that needs an answer.
  explicit RecordedDialogs(fs::path answers) : scripted(std::move(answers)) {}
  RecordedDialogs(const RecordedDialogs&) = delete;
  // Notes the title before passing the request on, so a test can tell how often a dialog was shown
  // and that a refused command showed none.
  std::optional<fs::path> show(platform::DialogKind kind,
                               const platform::DialogOptions& options) override {
    asked.push_back(options.title);
    EXPECT_EQ(kind, platform::DialogKind::pick_folder);
    return scripted.show(kind, options);
  }
  platform::ScriptedDialogs scripted;
  std::vector<std::string> asked;
};

// Sends commands as JSON text through a real application object and checks the reply text. In
// these replies a refusal starts with an exclamation mark, and success without a value is null.
class ProgressCommands : public ::testing::Test {
 protected:
  ProgressCommands()
      : dialogs(scratch / "answers.json"),
        application({.host = nullptr, .opener = nullptr, .dialogs = &dialogs, .context = nullptr}),
        store(test_support::make_progress_store(scratch / "data")) {
    // The application and the fixture share one store, so tests can check directly what a command
    // changed.
    application.states().put(commands::STORE_STATE, store);
  }

  // A call that shows its dialog brings the answer for it (JSON: a path
  // text or null); the scripted list grows by it.
  std::string call(const std::string& command, const std::string& arguments,
                   std::optional<std::string> answer = {}) {
    if (answer) {
      // The file is rewritten with the full list each time, earlier answers included. After a
      // folder and then a cancel it holds ["/a",null].
      answers += (answers.empty() ? "" : ",") + *answer;
      write_file(scratch / "answers.json", "[" + answers + "]");
    }
    return test_support::call_command(application, command, arguments);
  }
  std::string bind(const std::string& game, const fs::path& folder) {
    // The path goes into the JSON without escaping, so it must not contain quotes or backslashes.
    return call("choose_progress_source", R"({"gameId":")" + game + R"(","reset":false})",
                "\"" + folder.string() + "\"");
  }
  progress::AutomaticProgressDocument journal() {
    return (*store->lock())->automatic_progress.journal;
  }
  std::map<std::string, progress::ProgressStatus> status() {
    return (*store->lock())->automatic_progress.status;
  }
  fs::path journal_file() { return scratch / "data" / "automatic-progress-v1.json"; }

  test_support::ScratchFolder scratch;
  std::string answers;
  RecordedDialogs dialogs;
  commands::Application application;
  commands::SharedCore store;
};

TEST_F(ProgressCommands, BindRefusals) {
  write_file(scratch / "a-file", "x");
  fs::create_directories(scratch / "real");
  // A link as the chosen folder itself is refused, although its target is a regular folder. A link
  // further up the path is accepted, as the next test shows.
  fs::create_directory_symlink(scratch / "real", scratch / "link");
  const struct {
    fs::path folder;
    std::string reply;
  } cases[] = {
      {scratch / "missing", "!Choose a readable local save folder."},
      {scratch / "a-file", "!Choose a regular local save folder, rather than a link."},
      {scratch / "link", "!Choose a regular local save folder, rather than a link."},
      {fs::path("relative/saves"), "!Choose a local save folder."},
  };
  for (const auto& c : cases) EXPECT_EQ(bind("ghostship", c.folder), c.reply) << c.folder;
  // All four refusals come after the dialog, since they concern the chosen folder, and none of
  // them writes the journal.
  EXPECT_EQ(dialogs.asked,
            std::vector<std::string>(4, "Choose this game's save folder (read only)"));
  EXPECT_FALSE(fs::exists(journal_file()));
}

TEST_F(ProgressCommands, BindingResolvesALinkedParentRunsAPassAndResetAlwaysWrites) {
  write_file(scratch / "real" / "saves" / "save_0.json", "{}");
  fs::create_directory_symlink(scratch / "real", scratch / "via");
  // The chosen path runs through a linked parent. What gets stored is the canonical path, so the
  // binding does not depend on the link afterwards.
  EXPECT_EQ(bind("ghostship", scratch / "via" / "saves"), "null");
  const fs::path canonical = fs::canonical(scratch / "real" / "saves");
  EXPECT_EQ(journal().sources, (std::map<std::string, fs::path>{{"ghostship", canonical}}));
  // The pass ran before the reply: the game has its status.
  ASSERT_TRUE(status().contains("ghostship"));
  EXPECT_EQ(status().at("ghostship").source, canonical);
  EXPECT_EQ(status().at("ghostship").files_found, 1u);

  EXPECT_EQ(call("choose_progress_source", R"({"gameId":"ghostship","reset":true})"), "null");
  EXPECT_EQ(call("choose_progress_source", R"({"gameId":"ghostship","reset":true})"), "null");
  // Resetting needs no folder: the one title is from the binding above, and the two resets showed
  // no dialog.
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_TRUE(journal().sources.empty());
  // Removed first, so that finding the file again proves the next reset wrote it.
  fs::remove(journal_file());
  // Unbinding a game that has no binding still writes the journal.
  EXPECT_EQ(call("choose_progress_source", R"({"gameId":"zelda64","reset":true})"), "null");
  EXPECT_TRUE(fs::exists(journal_file()));
  // With no binding and no library copy left, the pass after the reset finds no game to report on.
  EXPECT_TRUE(status().empty());
}

TEST_F(ProgressCommands, AStoreFailureChangesNothing) {
  fs::create_directories(scratch / "saves");
  // Makes saving the journal fail, so both binding and reset have to report the storage error.
  test_support::block_saves_of(scratch / "data" / "automatic-progress-v1.json");
  const std::string refused =
      "!" + test_support::blocked_save_text(scratch / "data" / "automatic-progress-v1.json");
  EXPECT_EQ(bind("ghostship", scratch / "saves"), refused);
  EXPECT_EQ(call("choose_progress_source", R"({"gameId":"ghostship","reset":true})"), refused);
  // The binding must not stay in memory when it could not be saved, or the program would use a
  // folder that is forgotten on restart.
  EXPECT_TRUE(journal().sources.empty());
  EXPECT_TRUE(status().empty());
}

TEST_F(ProgressCommands, RefusalsBeforeTheDialogAndCancel) {
  // Game ids are case-sensitive, so "Ghostship" is refused like an unknown one. The check comes
  // before the dialog, so nobody picks a folder in vain.
  for (const char* game : {"devilutionx", "not-a-game", "Ghostship"})
    EXPECT_EQ(call("choose_progress_source",
                   std::string(R"({"gameId":")") + game + R"(","reset":false})"),
              "!This game does not yet have a reviewed automatic progress reader.")
        << game;
  EXPECT_TRUE(dialogs.asked.empty());

  // With a copy in the library any pass would give the game a status. That makes the empty status
  // below a real sign that cancelling ran no pass.
  test_support::put_library_copy(**store->lock(), "ghostship", scratch / "game");
  EXPECT_EQ(call("choose_progress_source", R"({"gameId":"ghostship","reset":false})", "null"),
            "null");
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_TRUE(status().empty());  // no pass ran
  EXPECT_FALSE(fs::exists(journal_file()));

  EXPECT_EQ(call("check_game_progress", "{}"), "null");
  // The same library as before now yields a status, so the earlier absence was due to the cancel
  // and not to the setup.
  EXPECT_TRUE(status().contains("ghostship"));
  // Comes last, because the poisoned store refuses further commands.
  test_support::poison(store);
  EXPECT_EQ(call("choose_progress_source", R"({"gameId":"ghostship","reset":true})"),
            "!Library busy.");
}

}  // namespace
