// The library commands driven through the dispatcher, as the page calls
// them: synchronous ones answer at once, the dialog commands answer from
// their task.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/document_store.hpp"
#include "json/reader.hpp"
#include "library/library_entries.hpp"
#include "support/library_commands_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;
using LibraryCommands = test_support::LibraryCommandsFixture;

// The title is sent with blanks around it and must come back trimmed, both in the view and in the
// dialog's title.
TEST_F(LibraryCommands, ImportAddsACustomGameAndRepliesItsView) {
  const auto reply = import_custom(scratch / "Game.exe", "  Space Game  ");
  // A refusal starts with an exclamation mark and is not JSON, so this check has to stop the test
  // before the reply is parsed.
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
    // All 24 answers are queued before any thread starts, and they are equal, so it does not
    // matter which import takes which answer.
    std::lock_guard lock(dialogs.mutex);
    for (int i = 0; i < imports; ++i) dialogs.answers.push_back(scratch / "Game.exe");
  }
  // A future from std::async waits for its thread when it is destroyed, so a failed assertion
  // below cannot leave a thread using the fixture after the test body.
  std::vector<std::future<std::string>> replies;
  for (int i = 0; i < imports; ++i)
    replies.push_back(std::async(std::launch::async, [this, i] {
      return call("import_executable", R"({"title":"Game )" + std::to_string(i) + R"("})");
    }));
  // The set folds equal ids together: if two imports shared an id, it would hold fewer than 24.
  std::set<std::string> ids;
  for (auto& reply : replies) {
    const auto text = reply.get();
    ASSERT_FALSE(text.starts_with("!")) << text;
    ids.insert((*json::parse(text))["gameId"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), std::size_t{imports});
  for (const auto& id : ids) EXPECT_TRUE(library::is_custom_game_id(id)) << id;
  auto on_disk = documents::load_local_document<library::LibraryDocument>(
      scratch / "data" / "library-v1.json", 1 << 20);
  ASSERT_TRUE(on_disk) << on_disk.error();
  // Comparing the stored keys with the answered ids catches both an entry lost by overlapping
  // saves and one stored under another id.
  std::set<std::string> stored;
  for (const auto& [id, entry] : on_disk->entries) stored.insert(id);
  EXPECT_EQ(stored, ids);
}

// The first four cases must fail before a dialog opens; the others fail, or are cancelled, after
// it. A cancelled dialog is no error and replies null. None of them may leave an entry behind.
TEST_F(LibraryCommands, ImportRefusals) {
  struct Case {
    std::string arguments;
    std::optional<fs::path> answer;  // pushed when the dialog is expected
    bool dialog;
    std::string reply;
  };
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
    // An answer is queued just for the cases that open a dialog; one left unused would be taken by
    // a later case.
    if (c.dialog) dialogs.answers.push_back(c.answer);
    EXPECT_EQ(call("import_executable", c.arguments), c.reply) << c.arguments;
    EXPECT_EQ(dialogs.asked.size(), c.dialog ? 1u : 0u) << c.arguments;
  }
  auto core = store->lock();
  EXPECT_TRUE((*core)->library.entries.empty());
}

// With a known game id the title in the request is ignored: the view and the dialog both carry the
// catalogue's title, and the entry is not custom.
TEST_F(LibraryCommands, ImportForACatalogueGameUsesItsTitle) {
  dialogs.answers.push_back(scratch / "Game.exe");
  const auto reply = call("import_executable", R"({"gameId":"openmw","title":"Ignored"})");
  ASSERT_FALSE(reply.starts_with("!")) << reply;
  const auto view = *json::parse(reply);
  EXPECT_EQ(view["gameId"], "openmw");
  EXPECT_EQ(view["custom"], false);
  EXPECT_NE(view["title"], "Ignored");
  EXPECT_EQ(dialogs.asked[0].second.title,
            "Choose the executable for " + view["title"].get<std::string>());
}

// Sets a folder, then tries a cancel and two bad choices, then resets. The steps build on each
// other, because the later checks expect the folder stored by the first one.
TEST_F(LibraryCommands, WorkingFolderCommand) {
  ASSERT_FALSE(import_custom(scratch / "Game.exe").starts_with("!"));
  const auto id = only_game_id();
  const auto args = [&](bool reset) {
    return R"({"gameId":")" + id + R"(","reset":)" + (reset ? "true" : "false") + "}";
  };
  fs::create_directories(scratch / "saves");
  dialogs.asked.clear();
  dialogs.answers.push_back(scratch / "saves");
  EXPECT_EQ(call("choose_working_directory", args(false)), "null");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].first, platform::DialogKind::pick_folder);
  EXPECT_EQ(dialogs.asked[0].second.title, "Choose the game's working folder");
  {
    // The inner block gives the store's lock back before the next command is called.
    auto core = store->lock();
    EXPECT_EQ((*core)->library.entries.at(id).working_directory, scratch / "saves");
  }
  // Three choices that must change nothing: a cancelled dialog, a relative path, and a path that
  // names a file instead of a folder.
  dialogs.answers.push_back(std::nullopt);
  EXPECT_EQ(call("choose_working_directory", args(false)), "null");
  dialogs.answers.push_back(fs::path("saves"));
  EXPECT_EQ(call("choose_working_directory", args(false)), "!Choose a local folder.");
  write_file(scratch / "file", "x");
  dialogs.answers.push_back(scratch / "file");
  EXPECT_EQ(call("choose_working_directory", args(false)), "!Choose a folder.");
  {
    auto core = store->lock();
    // Still the folder from the first choice, so neither the cancel nor the refusals cleared or
    // replaced it.
    EXPECT_EQ((*core)->library.entries.at(id).working_directory, scratch / "saves");
  }
  // Emptying the record first lets the check below prove that a reset opens no dialog.
  dialogs.asked.clear();
  EXPECT_EQ(call("choose_working_directory", args(true)), "null");
  EXPECT_TRUE(dialogs.asked.empty());
  {
    auto core = store->lock();
    EXPECT_EQ((*core)->library.entries.at(id).working_directory, std::nullopt);
  }
  // Even a reset, which needs no folder, is refused for a game that has no entry.
  EXPECT_EQ(call("choose_working_directory", R"({"gameId":"custom-9","reset":true})"),
            "!Add this game first.");
}

}  // namespace
