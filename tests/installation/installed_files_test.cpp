/*
 * Checks how a manifest of installed files is compared with a version folder on disk, how the
 * files that still match are deleted, and how a recorded asset is found again in a list. The
 * fixture keeps the manifest in memory beside real files in a scratch folder, and each test makes
 * the two drift apart. In the tests that delete files, verification runs first, because removal
 * changes the folder that verification reads.
 */
#include "installation/installed_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/launch_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using installation::RemovalCounts;
using installation::VerificationReport;
using test_support::write_file;

class InstalledFiles : public ::testing::Test {
 protected:
  InstalledFiles() {
    version_.root = games_ / "game" / "release-1-1";
    fs::create_directories(version_.root);
  }
  // Digest and size come from the bytes written, so a file matches its record until a test touches
  // the disk. Call order is manifest order, which the tests below rely on.
  void installed(const std::string& rel, const std::string& bytes) {
    version_.files.push_back({rel, text::sha256_hex(bytes), bytes.size()});
    write_file(version_.root / rel, bytes);
  }

  // Declared first because games_ is built from it, and members are initialised in declaration
  // order.
  test_support::ScratchFolder scratch_;
  fs::path games_ = scratch_ / "games";
  library::InstalledVersion version_;
};

TEST_F(InstalledFiles, VerifiesAndRemovesOnlyWhatIsStillAsInstalled) {
  installed("game.exe", "MZ");
  installed("data/a.pak", "a");
  installed("settings.ini", "volume=5");
  installed("linked.dll", "same");
  installed("gone.dll", "gone");
  // As long as the recorded "volume=5", so the size cannot reveal the edit and the digest must.
  write_file(version_.root / "settings.ini", "volume=9");
  write_file(scratch_ / "copy.dll", "same");
  // The link leads to exactly the recorded bytes, yet it is reported as changed and is kept by the
  // removal.
  fs::remove(version_.root / "linked.dll");
  fs::create_symlink(scratch_ / "copy.dll", version_.root / "linked.dll");
  fs::remove(version_.root / "gone.dll");
  write_file(version_.root / "saves/slot.sav", "mine");

  EXPECT_EQ(installation::verify_installed_files(version_).value(),
            (VerificationReport{5, 2, {"gone.dll"}, {"settings.ini", "linked.dll"}}));
  // Two removed (game.exe, data/a.pak) and two kept (settings.ini, linked.dll); the missing
  // gone.dll adds to neither count.
  EXPECT_EQ(installation::remove_engine_files(version_, games_).value(), (RemovalCounts{2, 2}));
  EXPECT_FALSE(fs::exists(version_.root / "game.exe"));
  EXPECT_FALSE(fs::exists(version_.root / "data/a.pak"));
  EXPECT_TRUE(fs::is_directory(version_.root / "data"));
  EXPECT_TRUE(fs::is_symlink(version_.root / "linked.dll"));
  EXPECT_TRUE(fs::exists(scratch_ / "copy.dll"));
  EXPECT_TRUE(fs::exists(version_.root / "settings.ini"));
  EXPECT_TRUE(fs::exists(version_.root / "saves/slot.sav"));
}

TEST_F(InstalledFiles, ADeletedFolderIsAllMissingAndRemovesNothing) {
  for (int i = 0; i < 150; ++i) installed("f" + std::to_string(i), "x");
  fs::remove_all(version_.root);
  const auto report = installation::verify_installed_files(version_).value();
  EXPECT_EQ(report.checked, 150u);
  EXPECT_EQ(report.healthy, 0u);
  // The list of names stops at 100 in manifest order, f0 to f99, while checked still counts all
  // 150.
  ASSERT_EQ(report.missing.size(), 100u);
  EXPECT_EQ(report.missing.front(), "f0");
  EXPECT_EQ(report.missing.back(), "f99");
  EXPECT_TRUE(report.changed.empty());
  EXPECT_EQ(installation::remove_engine_files(version_, games_).value(), (RemovalCounts{0, 0}));
}

TEST_F(InstalledFiles, AFolderInAFilesPlace) {
  installed("first.dll", "1");
  installed("was-a-file", "2");
  installed("last.dll", "3");
  fs::remove(version_.root / "was-a-file");
  fs::create_directories(version_.root / "was-a-file");
  EXPECT_EQ(installation::verify_installed_files(version_).value(),
            (VerificationReport{3, 2, {"was-a-file"}, {}}));
  // Removal follows the manifest and stops at the first error without undoing earlier deletions:
  // first.dll is gone, last.dll was never reached.
  EXPECT_EQ(installation::remove_engine_files(version_, games_).error(),
            "The file cannot be read.");
  EXPECT_FALSE(fs::exists(version_.root / "first.dll"));
  EXPECT_TRUE(fs::exists(version_.root / "last.dll"));
}

TEST_F(InstalledFiles, RefusesRootsOutsideTheLibraryAndUnsafeManifests) {
  installed("game.exe", "MZ");
  const char* outside = "This directory is outside the managed library.";
  auto at = [&](const fs::path& root) {
    auto v = version_;
    v.root = root;
    return installation::remove_engine_files(v, games_);
  };
  fs::create_directories(scratch_ / "elsewhere");
  // This file matches the manifest, so only the check on the root keeps it from being deleted.
  write_file(scratch_ / "elsewhere/game.exe", "MZ");
  EXPECT_EQ(at(scratch_ / "elsewhere").error(), outside);
  EXPECT_EQ(at(games_).error(), outside);
  // Even a link that leads back to a real version inside the library is refused as a root.
  fs::create_directory_symlink(version_.root, games_ / "game" / "linked");
  EXPECT_EQ(at(games_ / "game" / "linked").error(), outside);
  fs::create_directory_symlink(scratch_ / "elsewhere", games_ / "game" / "out");
  EXPECT_EQ(at(games_ / "game" / "out").error(), outside);
  EXPECT_TRUE(fs::exists(scratch_ / "elsewhere/game.exe"));
  EXPECT_TRUE(fs::exists(version_.root / "game.exe"));

  auto linked = version_;
  linked.root = games_ / "game" / "linked";
  EXPECT_EQ(installation::verify_installed_files(linked).error(),
            "The installation directory is a link.");

  version_.files.push_back({"../escape", text::sha256_hex(""), 0});
  EXPECT_EQ(installation::verify_installed_files(version_).error(),
            "Archive contains an unsafe Windows path.");
  EXPECT_EQ(installation::remove_engine_files(version_, games_).error(),
            "Archive contains an unsafe Windows path.");
  // The manifest still holds "../escape", so this message shows that the library folder is checked
  // before the paths.
  EXPECT_EQ(installation::remove_engine_files(version_, scratch_ / "no-library").error(),
            "The managed library is unavailable.");
}

TEST(FindRecordedAsset, MatchesIdUrlAndDigest) {
  // Entry 0 has no digest and entry 1 another URL; entries 2 and 3 both match, and the first wins.
  // The result points into this vector, and the digest comparison is case-sensitive.
  std::vector<catalogue::ReleaseAsset> assets(4);
  assets[0] = {7, "a.zip", 1, "https://x/a.zip", std::nullopt, true, "github", std::nullopt};
  assets[1] = {7, "a.zip", 2, "https://x/other.zip", "abc", true, "github", std::nullopt};
  assets[2] = {7, "a.zip", 3, "https://x/a.zip", "abc", true, "github", std::nullopt};
  assets[3] = {7, "a.zip", 4, "https://x/a.zip", "abc", true, "github", std::nullopt};
  EXPECT_EQ(installation::find_recorded_asset(assets, 7, "https://x/a.zip", "abc"), &assets[2]);
  EXPECT_EQ(installation::find_recorded_asset(assets, 7, "https://x/a.zip", "ABC"), nullptr);
  EXPECT_EQ(installation::find_recorded_asset(assets, 8, "https://x/a.zip", "abc"), nullptr);
}

}  // namespace
