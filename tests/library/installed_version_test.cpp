/*
 * Checks the bookkeeping of managed installations: which earlier versions stay when a new copy
 * goes in, and what is remembered of the copies that do not. managed_after_installing builds the
 * next state from the replaced one, with previous versions newest first and the dropped copies
 * listed as unkept together with their manifests. The other tests cover the messages about files
 * left behind, the sum of file sizes, the stored form of manifests and the sharing of repeated
 * paths. The folders named are plain values and are never created.
 */
#include "library/installed_version.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using library::InstalledVersion;
using library::ManagedInstallation;

// The root and the single file are named after the tag, so a manifest shows which version it came
// from.
InstalledVersion version(const std::string& tag) {
  InstalledVersion v;
  v.version = tag;
  v.root = "/games/g/" + tag;
  v.files.push_back({tag + ".exe", "s", 1});
  return v;
}

std::vector<std::string> tags(const std::vector<InstalledVersion>& versions) {
  std::vector<std::string> out;
  for (const auto& v : versions) out.push_back(v.version);
  return out;
}

// Each unkept copy as its tag, "~" when it is being removed and "→" with the
// folder its files were carried into.
std::vector<std::string> copies(const std::vector<library::UnkeptCopy>& unkept) {
  std::vector<std::string> out;
  for (const auto& c : unkept) {
    out.push_back(c.version + (c.removing ? "~" : "") +
                  (c.carried_to ? " -> " + c.carried_to->string() : ""));
  }
  return out;
}

// An update moves the replaced version to the front of the previous ones and keeps three in all. A
// repair does not add the copy it replaces, so the earlier three stay as they are.
TEST(ManagedAfterInstalling, KeepsThreeVersionsAndNamesEveryCopyItStopsKeeping) {
  using library::Replacement;
  const auto after = [](const std::optional<ManagedInstallation>& replaced, Replacement replacement,
                        bool interrupted = false) {
    return library::managed_after_installing(replaced, version("new"), replacement, interrupted);
  };
  EXPECT_EQ(after(std::nullopt, Replacement::update), (ManagedInstallation{version("new"), {}}));

  ManagedInstallation m{version("v3"), {version("v2"), version("v1")}};
  auto next = after(m, Replacement::update);
  EXPECT_EQ(next.current.version, "new");
  EXPECT_EQ(tags(next.previous), (std::vector<std::string>{"v3", "v2", "v1"}));
  EXPECT_TRUE(next.unkept.empty());

  // A fourth kept version, and a fifth a file may hold, are cut and taken
  // away with their whole manifest; copies named before stay named.
  m = ManagedInstallation{version("v4"), {version("v3"), version("v2"), version("v1")}};
  m.previous.push_back(version("v0"));
  // This copy was dropped earlier and is not being removed. It must stay first and unmarked, while
  // v1 and v0, cut by this update, follow it with the removing mark.
  m.unkept.push_back({"/games/g/old", "old", std::nullopt, false, {}, {"saves/a.sav"}});
  next = after(m, Replacement::update);
  EXPECT_EQ(tags(next.previous), (std::vector<std::string>{"v4", "v3", "v2"}));
  EXPECT_EQ(copies(next.unkept), (std::vector<std::string>{"old", "v1~", "v0~"}));
  EXPECT_EQ(next.unkept[1].root, "/games/g/v1");
  EXPECT_EQ(next.unkept[1].files, version("v1").files);
  EXPECT_TRUE(next.unkept[1].kept.empty());

  // A repair takes the copy it replaces away and keeps the rest.
  m = ManagedInstallation{version("v4"), {version("v3"), version("v2"), version("v1")}};
  next = after(m, Replacement::repair);
  EXPECT_EQ(tags(next.previous), (std::vector<std::string>{"v3", "v2", "v1"}));
  // Only a repair records where the files were carried, which is the root of the new copy; the
  // versions cut by the update above have no such folder.
  EXPECT_EQ(copies(next.unkept), (std::vector<std::string>{"v4~ -> /games/g/new"}));

  // After an interrupted uninstall no version is kept.
  next = after(m, Replacement::repair, /*interrupted=*/true);
  EXPECT_TRUE(next.previous.empty());
  // The replaced version comes first, then the others from new to old. This time the repair
  // carries nothing over, so v4 has no target folder.
  EXPECT_EQ(copies(next.unkept), (std::vector<std::string>{"v4~", "v3~", "v2~", "v1~"}));
}

TEST(UnkeptCopies, SayHowManyFilesStayAndWhere) {
  // The count adds both lists: one manifest file and two kept files make 3. Whether carried_to is
  // set chooses between the message about a repair and the one about a version no longer kept, and
  // the count chooses singular or plural.
  library::UnkeptCopy copy{"/games/g/release-7-1",   "v7",
                           "/games/g/release-7-2",   false,
                           {{"engine.dll", "s", 1}}, {"saves/a.sav", ".lanternoak-setup.log"}};
  EXPECT_EQ(library::kept_file_count(copy), 3u);
  EXPECT_EQ(library::kept_files_text(copy),
            "The repair left 3 files of the replaced copy in /games/g/release-7-1: changed files "
            "and files it did not carry over.");
  copy.kept.clear();
  EXPECT_EQ(library::kept_files_text(copy),
            "The repair left 1 file of the replaced copy in /games/g/release-7-1: changed files "
            "and files it did not carry over.");
  copy.carried_to.reset();
  EXPECT_EQ(library::kept_files_text(copy),
            "v7 is no longer kept, but 1 of its files stays in /games/g/release-7-1: changed "
            "files and files added since it was installed.");
  copy.kept = {"saves/a.sav"};
  EXPECT_EQ(library::kept_files_text(copy),
            "v7 is no longer kept, but 2 of its files stay in /games/g/release-7-1: changed "
            "files and files added since it was installed.");
}

TEST(ManifestBytes, SumsAndSaturates) {
  EXPECT_EQ(library::manifest_bytes({}), 0u);
  EXPECT_EQ(library::manifest_bytes({{"a", "s", 10}, {"b", "s", 20}}), 30u);
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  // Plain unsigned addition would wrap: max - 1 plus 5 gives 3. The sum stops at the largest value
  // instead, so a huge manifest cannot look tiny.
  EXPECT_EQ(library::manifest_bytes({{"a", "s", max - 1}, {"b", "s", 5}}), max);
}

// Each digest a stored manifest may hold is written back as it was read.
TEST(OwnedFiles, StoredTextsAreWrittenBackAsTheyWereRead) {
  // The first two digests differ in letter case, and the last is no digest at all. A form that
  // stores digests as bytes has to remember such differences, or the text written back would
  // change.
  const std::string files =
      R"([{"path":"Game.exe","sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","bytes":10},)"
      R"({"path":"data/a.pak","sha256":"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF","bytes":1},)"
      R"({"path":"data/b.pak","sha256":"","bytes":0},)"
      R"({"path":"data/c.pak","sha256":"0000000000000000000000000000000000000000000000000000000000000000","bytes":2},)"
      R"({"path":"","sha256":"s","bytes":3}])";
  const auto read = json::read_text<std::vector<library::OwnedFile>>(files);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->at(1).path, "data/a.pak");
  EXPECT_EQ(json::write_text(*read, json::Form::compact).value(), files);
  // Writing through a JSON value must give the same result as writing the text directly.
  EXPECT_EQ(json::to_value(*read), json::parse(files).value());
}

TEST(SharedPaths, RepeatedPathsOfTheVersionsAreOneText) {
  const auto version_with = [](std::vector<std::string> paths) {
    InstalledVersion v;
    for (const auto& p : paths) v.files.push_back({p, "s", 1});
    return v;
  };
  // Game.exe and data/a.pak occur in two versions but at different positions, so sharing has to go
  // by the text and not by the index.
  ManagedInstallation m{version_with({"Game.exe", "data/a.pak", "data/new.pak"}),
                        {version_with({"data/a.pak", "Game.exe"}), version_with({"old.pak"})}};
  const ManagedInstallation before = m;
  library::share_repeated_paths(m);
  // Sharing may change only how the paths are stored, so the result must still equal the copy
  // taken before.
  EXPECT_EQ(m, before);
  const auto& current = m.current.files;
  EXPECT_TRUE(m.previous[0].files[0].path.shares_with(current[1].path));
  EXPECT_TRUE(m.previous[0].files[1].path.shares_with(current[0].path));
}

}  // namespace
