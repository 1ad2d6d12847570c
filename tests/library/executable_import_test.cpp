/*
 * Drives the import of a picked executable into the local library: the id, the title and the file
 * are checked, and then an entry is stored and returned. The fixture supplies an empty library
 * with its path in a scratch folder, and one small Windows program to pick. A refusal must leave
 * both the entries and the library file untouched, while a second import under the same id
 * replaces the entry and carries a few of its fields over. The last argument names the launcher's
 * own program, which may not be picked.
 */
#include "library/executable_import.hpp"

#include <gtest/gtest.h>

#include "library/executable_inspection.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::pe_bytes;
using test_support::ScratchFolder;
using test_support::write_file;

class ExecutableImport : public ::testing::Test {
 protected:
  ExecutableImport() {
    library.path = scratch / "data" / "library-v1.json";
    write_file(scratch / "Game.exe", pe_bytes(64));
  }
  ScratchFolder scratch;
  library::LocalLibrary library;
};

// Each row breaks one rule and is otherwise good, so the message shows which check refused it. The
// long title is 121 characters, one over the limit, and the title of blanks is refused because
// nothing is left after trimming.
TEST_F(ExecutableImport, RefusesBeforeStoringAnything) {
  struct Case {
    std::string game_id;
    std::string title;
    fs::path path;
    std::string error;
  };
  write_file(scratch / "notes.txt", "text");
  const std::string long_title(121, 'x');
  const Case cases[] = {
      {"", "Game", scratch / "Game.exe", "Unknown game identifier."},
      {"Custom-1", "Game", scratch / "Game.exe", "Unknown game identifier."},
      {std::string(101, 'a'), "Game", scratch / "Game.exe", "Unknown game identifier."},
      {"custom-1", long_title, scratch / "Game.exe",
       "Use text up to 120 characters, without control characters."},
      {"custom-1", "Bad\x01", scratch / "Game.exe",
       "Use text up to 120 characters, without control characters."},
      {"custom-1", " \t ", scratch / "Game.exe", "Give this game a title."},
      {"custom-1", "Game", scratch / "notes.txt", "Choose a Windows .exe file."},
      {"custom-1", "Game", scratch / "Missing.exe", "The executable cannot be found."},
      {"custom-1", "Game", scratch / "Game.exe",
       "Choose the game's executable, not this launcher."},
  };
  for (const auto& c : cases) {
    // The last case names the picked file as the launcher's own program.
    const std::optional<fs::path> own =
        c.error == "Choose the game's executable, not this launcher." ? std::optional(c.path)
                                                                      : std::nullopt;
    auto stored = library::import_local_executable(library, c.game_id, c.title, c.path, 7, own);
    ASSERT_FALSE(stored) << c.error;
    EXPECT_EQ(stored.error(), c.error);
  }
  // Looked at once after all rows: an entry or a file left behind by a single one of them would
  // show here.
  EXPECT_TRUE(library.entries.empty());
  EXPECT_FALSE(fs::exists(library.path));
  // A 120-character title is fine, and is stored trimmed.
  auto fine =
      library::import_local_executable(library, "custom-1", "  " + std::string(116, 'x') + "  ",
                                       scratch / "Game.exe", 7, std::nullopt);
  ASSERT_TRUE(fine) << fine.error();
  // With its four spaces the given title is exactly 120 characters long; 116 remain once they are
  // trimmed.
  EXPECT_EQ(fine->title, std::string(116, 'x'));
}

TEST_F(ExecutableImport, RefusesTheRunningLauncherItself) {
  // This test program stands in for the launcher: a native program that
  // passes the inspection.
  const auto own = library::own_executable_path();
  ASSERT_TRUE(own);
  auto stored = library::import_local_executable(library, "custom-1", "Me", *own, 7, own);
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "Choose the game's executable, not this launcher.");
  // Also when it is reached through a link.
  fs::create_symlink(*own, scratch / "launcher-link");
  stored = library::import_local_executable(library, "custom-1", "Me", scratch / "launcher-link", 7,
                                            own);
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "Choose the game's executable, not this launcher.");
}

// The title is trimmed, and the digest stored is that of the picked file. The returned entry
// equals the one in the library.
TEST_F(ExecutableImport, AddsACustomGame) {
  auto stored = library::import_local_executable(library, "custom-1700000000000", "  My Game ",
                                                 scratch / "Game.exe", 1'700'000'000'000, {});
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored->title, "My Game");
  EXPECT_TRUE(stored->custom);
  EXPECT_EQ(stored->executable, scratch / "Game.exe");
  EXPECT_EQ(stored->sha256, library::hash_file_sha256(scratch / "Game.exe").value());
  EXPECT_EQ(stored->added_at, 1'700'000'000'000u);
  EXPECT_EQ(library.entries.at("custom-1700000000000"), *stored);
  EXPECT_EQ(library::make_custom_game_id(1'700'000'000'000), "custom-1700000000000");
  EXPECT_EQ(library::make_custom_game_id(0), "custom-0");
  // A millisecond that already names an entry gives way to the next free one.
  EXPECT_EQ(library::free_custom_game_id(library, 1'699'999'999'999), "custom-1699999999999");
  // Now the ids ending in 000 and 001 are both taken, so the search has to step twice and ends at
  // 002. An id that is free, as in the line before, is used unchanged.
  library.entries.edit()["custom-1700000000001"] = *stored;
  EXPECT_EQ(library::free_custom_game_id(library, 1'700'000'000'000), "custom-1700000000002");
}

// The time added, the arguments and the version label outlast the change of executable. The
// working folder and the managed installation are dropped, and the title is the newly given one.
TEST_F(ExecutableImport, ReimportKeepsTimeArgumentsAndLabelOnly) {
  library::Entry old;
  old.game_id = "openmw";
  old.title = "Old";
  old.executable = scratch / "Old.exe";
  old.sha256 = std::string(64, 'b');
  old.added_at = 42;
  old.arguments = {"--a", "b"};
  old.version_label = "0.48";
  old.working_directory = scratch.path();
  old.managed = library::ManagedInstallation{};
  library.entries.edit().emplace("openmw", old);
  auto stored =
      library::import_local_executable(library, "openmw", "OpenMW", scratch / "Game.exe", 99, {});
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored->added_at, 42u);
  EXPECT_EQ(stored->arguments, old.arguments);
  EXPECT_EQ(stored->version_label, "0.48");
  EXPECT_EQ(stored->working_directory, std::nullopt);
  EXPECT_EQ(stored->managed, std::nullopt);
  EXPECT_FALSE(stored->custom);
  EXPECT_EQ(stored->title, "OpenMW");
  // An old addedAt of 0 is replaced by now.
  library.entries.edit().at("openmw").added_at = 0;
  stored =
      library::import_local_executable(library, "openmw", "OpenMW", scratch / "Game.exe", 99, {});
  EXPECT_EQ(stored->added_at, 99u);
}

}  // namespace
