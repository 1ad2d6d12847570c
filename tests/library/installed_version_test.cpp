#include "library/installed_version.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using library::InstalledVersion;
using library::ManagedInstallation;

InstalledVersion version(const std::string& tag) {
  InstalledVersion v;
  v.version = tag;
  return v;
}

std::vector<std::string> tags(const std::vector<InstalledVersion>& versions) {
  std::vector<std::string> out;
  for (const auto& v : versions) out.push_back(v.version);
  return out;
}

TEST(PreviousVersions, ReplacedCurrentComesFirstAndTheListKeepsThree) {
  EXPECT_TRUE(library::previous_after_replacing(std::nullopt).empty());
  ManagedInstallation m{version("v3"), {version("v2"), version("v1")}};
  EXPECT_EQ(tags(library::previous_after_replacing(m)),
            (std::vector<std::string>{"v3", "v2", "v1"}));
  m = ManagedInstallation{version("v4"), {version("v3"), version("v2"), version("v1")}};
  EXPECT_EQ(tags(library::previous_after_replacing(m)),
            (std::vector<std::string>{"v4", "v3", "v2"}));
  // A file may hold more than three; the next installation cuts the list.
  m.previous.push_back(version("v0"));
  EXPECT_EQ(library::previous_after_replacing(m).size(), 3u);
}

TEST(ManifestBytes, SumsAndSaturates) {
  EXPECT_EQ(library::manifest_bytes({}), 0u);
  EXPECT_EQ(library::manifest_bytes({{"a", "s", 10}, {"b", "s", 20}}), 30u);
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(library::manifest_bytes({{"a", "s", max - 1}, {"b", "s", 5}}), max);
}

// Each digest a stored manifest may hold is written back as it was read.
TEST(OwnedFiles, StoredTextsAreWrittenBackAsTheyWereRead) {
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
  EXPECT_EQ(json::to_value(*read), json::parse(files).value());
}

TEST(SharedPaths, RepeatedPathsOfTheVersionsAreOneText) {
  const auto version_with = [](std::vector<std::string> paths) {
    InstalledVersion v;
    for (const auto& p : paths) v.files.push_back({p, "s", 1});
    return v;
  };
  ManagedInstallation m{version_with({"Game.exe", "data/a.pak", "data/new.pak"}),
                        {version_with({"data/a.pak", "Game.exe"}), version_with({"old.pak"})}};
  const ManagedInstallation before = m;
  library::share_repeated_paths(m);
  EXPECT_EQ(m, before);
  const auto& current = m.current.files;
  EXPECT_TRUE(m.previous[0].files[0].path.shares_with(current[1].path));
  EXPECT_TRUE(m.previous[0].files[1].path.shares_with(current[0].path));
}

}  // namespace
