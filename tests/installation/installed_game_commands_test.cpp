// verify_game and uninstall_game as the page calls them, over a library
// whose managed versions are written in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "installation/installed_game_files.hpp"
#include "library/library_entries.hpp"
#include "support/command_calls.hpp"
#include "support/held_uninstall.hpp"
#include "support/launch_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::pe_bytes;
using test_support::write_file;

// The leading "!" is how a failed command shows up in the text returned by call; errors read
// straight from a result, as in VerifyFailsWithoutAReport, do not have it.
constexpr const char* IMPORTED_REFUSAL =
    "!Imported files are managed outside Dorvo. Remove the library shortcut instead.";

class InstalledGameCommands : public ::testing::Test {
 protected:
  // The application gets the same shared store that the helpers lock, so an entry stored by a test
  // is what the commands see, and what a command changes can be read back.
  InstalledGameCommands()
      : application({.host = nullptr, .opener = nullptr, .dialogs = nullptr, .context = nullptr}),
        store(runtime::make_shared_store(test_support::make_test_core(data))) {
    application.states().put(commands::STORE_STATE, store);
  }

  // The id is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
  std::string call(const std::string& command, const std::string& game_id) {
    return test_support::call_command(application, command, R"({"gameId":")" + game_id + R"("})");
  }

  // A version folder of "shipwright" holding the files as installed.
  library::InstalledVersion version(const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& files) {
    library::InstalledVersion v;
    v.root = games / "shipwright" / name;
    fs::create_directories(v.root);
    for (const auto& [path, bytes] : files) {
      write_file(v.root / path, bytes);
      v.files.push_back({path, text::sha256_hex(bytes), bytes.size()});
    }
    // Set whether or not the file list names soh.exe; a version built without it records an
    // executable that is not on disk.
    v.executable = v.root / "soh.exe";
    return v;
  }

  // Works on a copy of the entries and hands it to the save, all under one hold of the lock. An
  // entry with the same id is replaced. The ASSERT leaves only this helper, so after a failed save
  // the test itself runs on.
  void store_entry(library::Entry entry) {
    auto core = store->lock();
    library::Entries entries = (*core)->library.entries;
    entries[entry.game_id] = std::move(entry);
    ASSERT_TRUE(library::save_library_document((*core)->library, std::move(entries)));
  }

  void store_managed(library::InstalledVersion current,
                     std::vector<library::InstalledVersion> previous = {}) {
    library::Entry entry;
    entry.game_id = "shipwright";
    entry.title = "Ship of Harkinian";
    // Must come before the next line, which moves current away.
    entry.executable = current.executable;
    entry.managed = library::ManagedInstallation{std::move(current), std::move(previous)};
    store_entry(std::move(entry));
  }

  // A custom game whose stored digest is that of its executable now.
  void store_custom(const fs::path& executable) {
    library::Entry entry;
    entry.game_id = "custom-1";
    entry.title = "My Game";
    entry.executable = executable;
    // Fixed to pe_bytes(64) and not read from disk, so the caller has to write those same bytes to
    // the executable for it to verify as healthy.
    entry.sha256 = text::sha256_hex(pe_bytes(64));
    entry.custom = true;
    store_entry(std::move(entry));
  }

  // Returns a copy made while the lock is held, so it stays valid after later commands. The id
  // must be in the library; use in_library to test for absence.
  library::Entry stored(const std::string& game_id) {
    auto core = store->lock();
    return *library::find_library_entry((*core)->library, game_id);
  }

  // The entry as the library file holds it.
  library::Entry saved(const std::string& game_id) {
    // Reads the file directly, past the store, so a change made only in memory is not seen here.
    // The id must be in the file, since at() throws otherwise.
    std::ifstream in(data / "library-v1.json", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    auto loaded = json::read_text<library::LibraryDocument>(text);
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded->entries.at(game_id) : library::Entry{};
  }

  bool in_library(const std::string& game_id) {
    auto core = store->lock();
    return library::find_library_entry((*core)->library, game_id) != nullptr;
  }

  // The order matters: data is built from scratch, games from data, and the store from data, each
  // needing the one before it.
  test_support::ScratchFolder scratch;
  fs::path data = scratch / "data";
  fs::path games = data / "games";
  commands::Application application;
  commands::SharedCore store;
};

TEST_F(InstalledGameCommands, VerifyReportsTheCurrentVersionOnly) {
  auto current = version("release-2-2", {{"soh.exe", pe_bytes(64)},
                                         {"settings.ini", "volume=5"},
                                         {"data/a.pak", "a"},
                                         {"data/b.pak", "b"}});
  write_file(current.root / "settings.ini", "volume=9");
  fs::remove(current.root / "data/a.pak");
  // This version has a missing file too; it must not appear in the report, whose four checked
  // files are two healthy, one missing and one changed, all from the current version.
  auto previous = version("release-1-1", {{"gone.dll", "x"}});
  fs::remove(previous.root / "gone.dll");
  store_managed(current, {previous});
  EXPECT_EQ(call("verify_game", "shipwright"),
            R"({"checked":4,"healthy":2,"missing":["data/a.pak"],"changed":["settings.ini"]})");
}

// With no manifest, the report covers a single file, judged by the stored digest and named by a
// fixed label instead of its path.
TEST_F(InstalledGameCommands, VerifyChecksACustomGamesExecutable) {
  const fs::path exe = scratch / "Game.exe";
  write_file(exe, pe_bytes(64));
  store_custom(exe);
  EXPECT_EQ(call("verify_game", "custom-1"),
            R"({"checked":1,"healthy":1,"missing":[],"changed":[]})");
  write_file(exe, pe_bytes(72));
  EXPECT_EQ(call("verify_game", "custom-1"),
            R"({"checked":1,"healthy":0,"missing":[],"changed":["Selected executable"]})");
  fs::remove(exe);
  EXPECT_EQ(call("verify_game", "custom-1"),
            R"({"checked":1,"healthy":0,"missing":["Selected executable"],"changed":[]})");
}

TEST_F(InstalledGameCommands, VerifyFailsWithoutAReport) {
  EXPECT_EQ(call("verify_game", "shipwright"), "!Add this game first.");
  auto current = version("release-1-1", {{"soh.exe", pe_bytes(64)}});
  current.files.push_back({"../outside.dll", text::sha256_hex(""), 0});
  store_managed(current);
  EXPECT_EQ(call("verify_game", "shipwright"), "!Archive contains an unsafe Windows path.");

  // Called directly with a verifier that throws, to show that an exception comes back as an error
  // result and does not escape to the caller.
  const auto thrown = installation::verify_game_body(
      store, "shipwright",
      [](const auto&, std::string_view) -> Result<installation::VerificationReport> {
        throw std::runtime_error("lost");
      });
  EXPECT_EQ(thrown.error(), "Verification stopped unexpectedly.");
}

TEST_F(InstalledGameCommands, UninstallRemovesUnchangedEngineFilesOfEveryVersion) {
  auto current = version("release-3-3", {{"soh.exe", pe_bytes(64)}, {"settings.ini", "volume=5"}});
  write_file(current.root / "settings.ini", "volume=9");  // edited: stays
  write_file(current.root / "saves/slot.sav", "progress");
  auto older = version("release-2-2", {{"soh.exe", pe_bytes(64)}, {"engine.dll", "e2"}});
  auto oldest = version("release-1-1", {{"soh.exe", pe_bytes(64)}, {"engine.dll", "e1"}});
  fs::remove_all(oldest.root);  // deleted by hand: counts nothing
  store_managed(current, {older, oldest});

  // The three are soh.exe of the current version plus soh.exe and engine.dll of the older one. The
  // edited settings.ini is the one changed file, and the save, which no manifest lists, is in
  // neither number.
  EXPECT_EQ(call("uninstall_game", "shipwright"),
            R"("Removed 3 unchanged engine files. Preserved saves, unknown files and 1 changed )"
            R"(engine files in the game folders.")");
  EXPECT_FALSE(in_library("shipwright"));
  EXPECT_FALSE(fs::exists(current.root / "soh.exe"));
  EXPECT_FALSE(fs::exists(older.root / "engine.dll"));
  EXPECT_TRUE(fs::exists(current.root / "settings.ini"));
  EXPECT_TRUE(fs::exists(current.root / "saves/slot.sav"));
  // The folders it left empty go; those that hold what it kept stay.
  EXPECT_FALSE(fs::exists(older.root));
  EXPECT_TRUE(fs::is_directory(games / "shipwright"));
}

TEST_F(InstalledGameCommands, TheUninstallTakesAwayTheFoldersItEmptied) {
  struct Case {
    const char* what;
    const char* save;  // kept below the current version, or none
    // Paths relative to the game's folder, in sorted order; empty means that the game's folder
    // itself is gone.
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"nothing kept", nullptr, {}},
      {"a save kept",
       "saves/slots/slot.sav",
       {"release-2-2", "release-2-2/saves", "release-2-2/saves/slots",
        "release-2-2/saves/slots/slot.sav"}},
  };
  for (const auto& c : cases) {
    // Clears what the previous case left behind, so that each listing holds only its own files.
    fs::remove_all(games);
    auto current = version("release-2-2", {{"soh.exe", pe_bytes(64)}, {"data/a/b.pak", "b"}});
    auto older = version("release-1-1", {{"soh.exe", pe_bytes(64)}, {"data/c.pak", "c"}});
    // No manifest mentions these folders and they never held a file, yet the uninstall has to
    // clear them as well.
    fs::create_directories(current.root / "empty/folders");
    if (c.save) write_file(current.root / c.save, "progress");
    store_managed(current, {older});
    ASSERT_EQ(call("uninstall_game", "shipwright"),
              R"("Removed 4 unchanged engine files. Preserved saves, unknown files and 0 changed )"
              R"(engine files in the game folders.")")
        << c.what;
    std::vector<std::string> left;
    // The iterator throws on a folder that does not exist, which is the expected outcome when
    // nothing is kept.
    if (fs::exists(games / "shipwright")) {
      for (const auto& e : fs::recursive_directory_iterator(games / "shipwright")) {
        left.push_back(e.path().lexically_relative(games / "shipwright").generic_string());
      }
    }
    // Directory iteration has no specified order, so the list is sorted before it is compared.
    std::ranges::sort(left);
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(fs::exists(games / "shipwright"), c.save != nullptr) << c.what;
    EXPECT_TRUE(fs::is_directory(games)) << c.what;
  }
}

// Every folder is checked before the first file goes: a version's folder
// the uninstall may not touch fails it with nothing gone and the entry as
// it was.
TEST_F(InstalledGameCommands, AVersionOutsideTheLibraryFailsTheUninstallBeforeAnythingGoes) {
  auto current = version("release-2-2", {{"soh.exe", pe_bytes(64)}, {"engine.dll", "e2"}});
  auto outside = version("release-1-1", {{"soh.exe", pe_bytes(64)}});
  // The current version comes first and is in order, so its surviving engine.dll shows that this
  // root was checked before any deletion began.
  outside.root = games;  // the library folder itself
  store_managed(current, {outside});
  EXPECT_EQ(call("uninstall_game", "shipwright"),
            "!This directory is outside the managed library.");
  EXPECT_TRUE(fs::exists(current.root / "engine.dll"));
  EXPECT_FALSE(stored("shipwright").uninstall_started);
  EXPECT_FALSE(saved("shipwright").uninstall_started);
  EXPECT_EQ(call("verify_game", "shipwright"),
            R"({"checked":2,"healthy":2,"missing":[],"changed":[]})");
}

TEST_F(InstalledGameCommands, AFailingVersionKeepsAnEntryThatSaysSoAndCanBeFinished) {
  auto current = version("release-2-2", {{"soh.exe", pe_bytes(64)}, {"engine.dll", "e2"}});
  auto damaged = version("release-1-1", {{"soh.exe", pe_bytes(64)}});
  // The folder itself passes the check made up front; the bad path only comes to light once files
  // are already being deleted.
  damaged.files.push_back({"../outside.dll", text::sha256_hex(""), 0});  // fails part-way
  store_managed(current, {damaged});
  EXPECT_EQ(call("uninstall_game", "shipwright"), "!Archive contains an unsafe Windows path.");
  EXPECT_TRUE(in_library("shipwright"));
  EXPECT_FALSE(fs::exists(current.root / "engine.dll"));  // the earlier removal stands
  // The executable goes last of all, so the entry kept still names it; the
  // entry, in memory and on disk, says its uninstall did not finish.
  EXPECT_TRUE(fs::exists(current.root / "soh.exe"));
  EXPECT_TRUE(stored("shipwright").uninstall_started);
  EXPECT_TRUE(saved("shipwright").uninstall_started);
  for (const char* command : {"launch_game", "rollback_game"}) {
    EXPECT_EQ(call(command, "shipwright"),
              "!This game's uninstall was interrupted. Finish the uninstall or repair the game "
              "first.")
        << command;
  }

  // Once the cause is gone, the same command finishes the uninstall.
  {
    // The inner block releases the lock before the next command needs the store.
    auto core = store->lock();
    library::Entries entries = (*core)->library.entries;
    entries.at("shipwright").managed->previous.clear();
    ASSERT_TRUE(library::save_library_document((*core)->library, std::move(entries)));
  }
  // Only soh.exe is left to remove: engine.dll went in the first attempt and is not counted again,
  // and the damaged version is no longer in the entry.
  EXPECT_EQ(call("uninstall_game", "shipwright"),
            R"("Removed 1 unchanged engine files. Preserved saves, unknown files and 0 changed )"
            R"(engine files in the game folders.")");
  EXPECT_FALSE(in_library("shipwright"));
  EXPECT_FALSE(fs::exists(current.root / "soh.exe"));
}

TEST_F(InstalledGameCommands, TheUninstallDeletesWithoutTheLockAndTheGameStaysBusy) {
  const auto current = version("release-1-1", {{"soh.exe", pe_bytes(64)}, {"a.pak", "a"}});
  store_managed(current);
  // The uninstall is under way from here until finish() returns its result, so the checks in
  // between see the game while it is busy.
  test_support::HeldUninstall uninstall(store, "shipwright");

  // The intent was saved before the first file went; every command that
  // touches the game is refused, and the Core answers everything else.
  EXPECT_TRUE(saved("shipwright").uninstall_started);
  for (const char* command : {"uninstall_game", "verify_game", "launch_game", "rollback_game",
                              "repair_game", "remove_game"}) {
    EXPECT_EQ(call(command, "shipwright"), "!Wait for this game's uninstall to finish.") << command;
  }
  // Takes the store's lock in the middle of the uninstall; the entry leaves the library only at
  // the end.
  EXPECT_TRUE(in_library("shipwright"));
  const auto uninstalled = uninstall.finish();
  ASSERT_TRUE(uninstalled) << uninstalled.error();
  EXPECT_EQ(*uninstalled,
            "Removed 2 unchanged engine files. Preserved saves, unknown files and 0 changed "
            "engine files in the game folders.");
  EXPECT_FALSE(in_library("shipwright"));
  // The busy mark is gone with the entry: the answer is the one for an unknown game, not a request
  // to wait.
  EXPECT_EQ(call("verify_game", "shipwright"), "!Add this game first.");
}

TEST_F(InstalledGameCommands, RefusalsTouchNoFile) {
  // For the same absent game, verify_game answers "Add this game first." instead.
  EXPECT_EQ(call("uninstall_game", "shipwright"), "!Game not installed.");

  const fs::path exe = scratch / "Game.exe";
  write_file(exe, pe_bytes(64));
  store_custom(exe);
  EXPECT_EQ(call("uninstall_game", "custom-1"), IMPORTED_REFUSAL);
  EXPECT_TRUE(fs::exists(exe));
  EXPECT_TRUE(in_library("custom-1"));

  const auto current = version("release-1-1", {{"soh.exe", pe_bytes(64)}});
  store_managed(current);
  {
    // A default-constructed process under the game's id is enough for the game to count as
    // running. The block frees the lock before the commands are called.
    auto core = store->lock();
    (*core)->running_games.edit()["shipwright"] = launching::TrackedProcess{};
  }
  for (const char* command : {"verify_game", "uninstall_game"}) {
    EXPECT_EQ(call(command, "shipwright"), "!Close the tracked game before changing its files.")
        << command;
  }
  EXPECT_TRUE(fs::exists(current.root / "soh.exe"));
  EXPECT_TRUE(in_library("shipwright"));
}

}  // namespace
