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

}  // namespace
