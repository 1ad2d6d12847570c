/*
 * Checks how a library entry becomes the flat record that is written as JSON. to_entry_view takes
 * the package fields from the current managed version, or writes null, 0 or false where there is
 * none, and reduces earlier versions to their tags. The uninstall state is settled in two steps:
 * the view calls a started uninstall interrupted, and mark_running_uninstalls then changes that to
 * running for the ids it is given. The exact texts also fix the order of the keys.
 */
#include "library/entry_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/record_reading.hpp"

namespace {

using library::Entry;
using library::InstalledVersion;
using library::to_entry_view;

// Tests that need a managed entry start from this one, clear custom and set managed.
Entry custom_entry() {
  Entry e;
  e.game_id = "custom-5";
  e.title = "Mine";
  e.executable = "/games/mine.exe";
  e.sha256 = std::string(64, 'a');
  e.added_at = 42;
  e.arguments = {"-x"};
  e.working_directory = std::filesystem::path("/games");
  e.version_label = "1.0";
  e.custom = true;
  return e;
}

// Every tag gets the same digest, so two versions made here count as copies of one package until a
// test changes one digest.
InstalledVersion installed(const std::string& tag) {
  InstalledVersion v;
  v.root = "/lib/" + tag;
  v.executable = "/lib/" + tag + "/game.exe";
  v.version = tag;
  v.release_id = 11;
  v.asset_id = 12;
  v.digest = std::string(64, 'd');
  v.bytes = 777;
  v.files = {{"game.exe", std::string(64, 'a'), 777}};
  return v;
}

// Without a managed installation its keys are still written, as false, 0, null or an empty list,
// and not left out.
TEST(LibraryEntryView, CustomEntryWritesEighteenKeysInOrder) {
  EXPECT_EQ(
      json::write_text(to_entry_view(custom_entry()), json::Form::compact).value(),
      R"({"gameId":"custom-5","title":"Mine","executable":"/games/mine.exe",)"
      R"("sha256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","addedAt":42,)"
      R"("arguments":["-x"],"workingDirectory":"/games","versionLabel":"1.0","custom":true,)"
      R"("managed":false,"installedBytes":0,"releaseId":null,"assetId":null,)"
      R"("packageSha256":null,"dependencySha256":null,"dataPrepared":false,"previousVersions":[],)"
      R"("uninstall":null})");
}

// installedBytes is the current version's 777 alone, not the sum over the kept ones. The entry's
// own sha256 and the package digest are separate values.
TEST(LibraryEntryView, ManagedEntryWritesEighteenKeysInOrder) {
  Entry e;
  e.game_id = "zelda64";
  e.title = "Zelda";
  e.executable = "/lib/v4/game.exe";
  e.sha256 = "AB";
  e.version_label = "v4";
  InstalledVersion current = installed("v4");
  current.dependency = catalogue::Dependency{};
  current.dependency->sha256 = "ee";
  current.data_prepared = true;
  e.managed =
      library::ManagedInstallation{current, {installed("v3"), installed("v2"), installed("v1")}};
  // With equal digests the three would be taken for copies of the current package and
  // previousVersions would come out empty.
  for (auto& previous : e.managed->previous) previous.digest = std::string(64, 'c');
  EXPECT_EQ(
      json::write_text(to_entry_view(e), json::Form::compact).value(),
      R"({"gameId":"zelda64","title":"Zelda","executable":"/lib/v4/game.exe","sha256":"AB",)"
      R"("addedAt":0,"arguments":[],"workingDirectory":null,"versionLabel":"v4","custom":false,)"
      R"("managed":true,"installedBytes":777,"releaseId":11,"assetId":12,)"
      R"("packageSha256":"dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",)"
      R"("dependencySha256":"ee","dataPrepared":true,"previousVersions":["v3","v2","v1"],)"
      R"("uninstall":null})");
}

TEST(LibraryEntryView, ManagedEntryWithoutDependencyHasNullDependencyDigest) {
  Entry e = custom_entry();
  e.custom = false;
  e.managed = library::ManagedInstallation{installed("v1"), {}};
  const auto view = to_entry_view(e);
  EXPECT_TRUE(view.managed);
  EXPECT_EQ(view.package_sha256, std::string(64, 'd'));
  EXPECT_FALSE(view.dependency_sha256);
  EXPECT_TRUE(view.previous_versions.empty());
  EXPECT_FALSE(view.data_prepared);
}

TEST(LibraryEntryView, CopiesOfTheCurrentPackageAreNoPreviousVersion) {
  Entry e = custom_entry();
  e.custom = false;
  auto other = installed("v1");
  other.digest = std::string(64, 'c');
  // A repaired v2 keeps the copy it replaced: same package, no rollback target.
  e.managed = library::ManagedInstallation{installed("v2"), {installed("v2"), other}};
  // The second v2 has the current digest and drops out; v1 was given another digest and stays.
  EXPECT_EQ(to_entry_view(e).previous_versions, std::vector<std::string>{"v1"});
}

TEST(LibraryEntryView, AnUninstallRunsOrWasInterrupted) {
  Entry e = custom_entry();
  e.custom = false;
  e.managed = library::ManagedInstallation{installed("v1"), {}};
  std::vector<library::LibraryEntryView> views{to_entry_view(e)};
  EXPECT_EQ(views[0].uninstall, std::nullopt);
  e.uninstall_started = true;
  auto other = e;
  other.game_id = "zelda64";
  views = {to_entry_view(e), to_entry_view(other)};
  EXPECT_EQ(views[0].uninstall, "interrupted");
  // Both views come from entries with the same flag, and only the listed id changes.
  library::mark_running_uninstalls(views, {"zelda64"});
  EXPECT_EQ(views[0].uninstall, "interrupted");
  EXPECT_EQ(views[1].uninstall, "running");
}

// The byte 0xFE occurs in no valid UTF-8 text. The view itself is built without complaint; the
// error comes from the writer.
TEST(LibraryEntryView, PathsThatAreNotUnicodeFailTheWriter) {
  Entry e = custom_entry();
  e.working_directory = std::filesystem::path("/games/\xfe");
  EXPECT_EQ(json::write_text(to_entry_view(e), json::Form::compact).error(),
            "path contains invalid UTF-8 characters");
}

}  // namespace
