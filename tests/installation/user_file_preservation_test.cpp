/*
 * Checks how a user's files are carried from the previous install folder into the stage of a new
 * version. Each test shapes both folders through the fixture, calls preserve(), then looks at the
 * count or error it returns and at the stage. What happens to a file depends on the previous
 * version's record: an unlisted one counts as the user's, while a listed one is carried over only
 * if it is configuration whose bytes have changed.
 */
#include "installation/user_file_preservation.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/launch_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Members are built in declaration order: stage_ takes its path from scratch_, and ledger_ takes
// stage_, so the order below matters. Nothing is written at previous_.executable here; it is only
// a path.
class Preservation : public ::testing::Test {
 protected:
  Preservation() {
    previous_.root = scratch_ / "release-1";
    previous_.executable = previous_.root / "game.exe";
    fs::create_directories(previous_.root);
    fs::create_directories(stage_);
  }

  // A file the previous version installed (recorded with `installed`), then
  // possibly changed on disk to `now`.
  void installed(const std::string& rel, const std::string& installed, const std::string& now) {
    // Hash and size both describe the installed bytes, not those in now, so differing arguments
    // look like an edit made after installation.
    previous_.files.push_back({rel, text::sha256_hex(installed), installed.size()});
    write_file(previous_.root / rel, now);
  }
  void user(const std::string& rel, const std::string& bytes) {
    write_file(previous_.root / rel, bytes);
  }

  Result<std::uint64_t> preserve(const fs::path& new_executable) {
    return installation::preserve_user_files(previous_, stage_, new_executable, ledger_);
  }
  Result<std::uint64_t> preserve() { return preserve(stage_ / "game.exe"); }

  test_support::ScratchFolder scratch_;
  library::InstalledVersion previous_;
  fs::path stage_ = scratch_ / "stage-2";
  installation::StagingLedger ledger_{stage_};
};

TEST_F(Preservation, CarriesUserFilesAndChangedConfigurationOver) {
  installed("game.exe", "MZ old", "MZ old");
  installed("settings.ini", "volume=5", "volume=9");  // edited
  installed("keys.cfg", "jump=space", "jump=space");  // unedited
  installed("readme.txt", "read me", "my notes");     // edited, but not configuration
  installed("data/config.JSON", "{}", "{\"a\":1}");   // edited; extension case folded
  user("saves/slot1.sav", "progress");
  user("screenshots/shot.png", "png");
  user("already.txt", "mine");  // the new version has this file: it stays the new one's
  user(".lanternoak-setup.log", "log");
  write_file(stage_ / "game.exe", "MZ new");
  write_file(stage_ / "settings.ini", "volume=5\nnew=1");
  write_file(stage_ / "keys.cfg", "jump=space\nnew=1");
  write_file(stage_ / "readme.txt", "read me 2");
  write_file(stage_ / "already.txt", "new");

  const auto count = preserve();
  ASSERT_TRUE(count) << count.error();
  // settings.ini, config.JSON, the save, the screenshot and already.txt.
  EXPECT_EQ(*count, 5u);
  EXPECT_EQ(read(stage_ / "settings.ini"), "volume=9");
  EXPECT_EQ(read(stage_ / "data/config.JSON"), "{\"a\":1}");
  EXPECT_EQ(read(stage_ / "keys.cfg"), "jump=space\nnew=1");
  EXPECT_EQ(read(stage_ / "readme.txt"), "read me 2");
  EXPECT_EQ(read(stage_ / "saves/slot1.sav"), "progress");
  EXPECT_EQ(read(stage_ / "screenshots/shot.png"), "png");
  EXPECT_EQ(read(stage_ / "already.txt"), "new");
  // A log in the root is skipped, neither copied nor counted; the same name in a subfolder is
  // refused, as a later test shows.
  EXPECT_FALSE(fs::exists(stage_ / ".lanternoak-setup.log"));
  // The previous version is only read.
  EXPECT_EQ(read(previous_.root / "saves/slot1.sav"), "progress");
  EXPECT_EQ(read(previous_.root / "settings.ini"), "volume=9");

  // What was copied is the run's own, and goes with it.
  ledger_.remove_all();
  EXPECT_FALSE(fs::exists(stage_ / "saves"));
  EXPECT_FALSE(fs::exists(stage_ / "data"));
  // The test wrote this file itself, not preserve(), so the ledger must leave it alone.
  EXPECT_EQ(read(stage_ / "keys.cfg"), "jump=space\nnew=1");
}

TEST_F(Preservation, FilesBesideTheExecutableFollowItToItsNewFolder) {
  // The executable moves from bin to x64, so bin/saves/profile.sav becomes x64/saves/profile.sav,
  // while data/extra.pak lies outside bin and keeps its path.
  previous_.executable = previous_.root / "bin" / "game.exe";
  installed("bin/game.exe", "MZ", "MZ");
  user("bin/saves/profile.sav", "profile");
  user("data/extra.pak", "extra");
  write_file(stage_ / "x64" / "game.exe", "MZ2");
  ASSERT_TRUE(preserve(stage_ / "x64" / "game.exe"));
  EXPECT_EQ(read(stage_ / "x64/saves/profile.sav"), "profile");
  EXPECT_EQ(read(stage_ / "data/extra.pak"), "extra");
  EXPECT_FALSE(fs::exists(stage_ / "bin"));
}

TEST_F(Preservation, RefusesLinksAndUnsafePaths) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* error;
  };
  const Case cases[] = {
      {"a linked file", [](const fs::path& r) { fs::create_symlink("/etc/hostname", r / "save"); },
       "Linked user files need manual migration."},
      {"a linked folder",
       [](const fs::path& r) {
         fs::create_directories(r / "saves");
         fs::create_directory_symlink("/tmp", r / "saves" / "cloud");
       },
       "Linked user files need manual migration."},
      {"the log in a subfolder",
       [](const fs::path& r) { write_file(r / "logs/.lanternoak-setup.log", "x"); },
       "Archive contains an unsafe Windows path."},
      {"a path of 481 bytes",
       [](const fs::path& r) {
         // 240 + 1 separator + 240 = 481 bytes. It takes two parts because common file systems
         // limit a single name to 255 bytes.
         write_file(r / std::string(240, 'a') / std::string(240, 'b'), "x");
       },
       "Archive contains an unsafe Windows path."},
      {"a device name", [](const fs::path& r) { write_file(r / "aux.sav", "x"); },
       "Archive contains an unsafe Windows path."},
  };
  for (const auto& c : cases) {
    // The root is rebuilt for each case, so one case's leftovers can't cause the next one's error.
    // previous_.files stays empty, which makes whatever a case creates a user file.
    fs::remove_all(previous_.root);
    fs::create_directories(previous_.root);
    c.make(previous_.root);
    const auto count = preserve();
    ASSERT_FALSE(count) << c.what;
    EXPECT_EQ(count.error(), c.error) << c.what;
  }
}

TEST_F(Preservation, ALinkedOrMissingPreviousFolder) {
  fs::remove_all(previous_.root);
  // Nothing to carry over from a folder that is gone (a repair after the
  // user deleted it).
  EXPECT_EQ(preserve().value(), 0u);
  fs::create_directories(scratch_ / "elsewhere");
  write_file(scratch_ / "elsewhere" / "save.sav", "x");
  // The link stands at the root itself, which gives a different message from a link found inside
  // it.
  fs::create_directory_symlink(scratch_ / "elsewhere", previous_.root);
  EXPECT_EQ(preserve().error(), "Linked user-data folders need manual migration.");
}

TEST_F(Preservation, CountsAtMostFiftyThousandFiles) {
  // Every user file also exists in the new version, so none is copied, yet
  // each one counts.
  for (int i = 0; i < 50'000; ++i) {
    // Dividing by 1000 spreads the files over 50 folders: number 12345 goes to saves/12/12345.
    const std::string name = "saves/" + std::to_string(i / 1000) + "/" + std::to_string(i);
    user(name, "");
    write_file(stage_ / name, "");
  }
  EXPECT_EQ(preserve().value(), 50'000u);
  user("saves/one-more", "");
  EXPECT_EQ(preserve().error(), "Too many user files to migrate automatically.");
}

TEST_F(Preservation, NeedsExecutablesInFolders) {
  // A bare name has an empty parent path, so there is no folder from which to place the files
  // beside the executable.
  previous_.executable = "game.exe";
  EXPECT_EQ(preserve().error(), "Invalid previous executable.");
  // Made valid again, so that the next error can come only from the new executable.
  previous_.executable = previous_.root / "game.exe";
  EXPECT_EQ(preserve("game.exe").error(), "Invalid new executable.");
}

}  // namespace
