/*
 * Turns a project's source address into the owner/name pair of a GitHub repository, first with
 * literal addresses and then through catalogue ids. The failure text depends on where parsing
 * stops: before the path, or in the path itself. The last test runs over the whole bundled
 * catalogue, so adding a project whose source does not parse fails here.
 */
#include "releases/bundled_repository.hpp"

#include <gtest/gtest.h>

#include "catalogue/catalogue.hpp"

namespace {

constexpr const char* UNSUPPORTED = "This project does not have a supported GitHub repository.";
constexpr const char* INVALID = "Invalid bundled repository.";

TEST(RepositoryFromSource, TakesTwoSegmentsOfGitHubsWebSite) {
  // Slashes at the end are dropped before the segments are counted, so "owner/name///" is accepted
  // and "owner/" is left with one segment. A double slash in the middle is an empty segment and is
  // refused.
  const struct {
    const char* source;
    const char* expected;  // the repository, or the failure text
    bool ok;
  } cases[] = {
      {"https://github.com/OpenRCT2/OpenRCT2", "OpenRCT2/OpenRCT2", true},
      {"https://github.com/a-b/c.d_e", "a-b/c.d_e", true},
      {"https://github.com/owner/name/", "owner/name", true},
      {"https://github.com/owner/name///", "owner/name", true},
      {"https://github.com/owner", INVALID, false},
      {"https://github.com/owner/", INVALID, false},
      {"https://github.com/owner/name/tree", INVALID, false},
      {"https://github.com/owner//name", INVALID, false},
      {"https://github.com//name", INVALID, false},
      {"https://github.com/own er/name", INVALID, false},
      {"https://github.com/", INVALID, false},
      {"https://github.com", UNSUPPORTED, false},
      {"http://github.com/owner/name", UNSUPPORTED, false},
      {"https://gitlab.com/owner/name", UNSUPPORTED, false},
      {"https://github.com.evil/owner/name", UNSUPPORTED, false},
      {"https://GitHub.com/owner/name", UNSUPPORTED, false},
      {"", UNSUPPORTED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto got = releases::repository_from_source(c.source);
    if (c.ok) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, c.expected);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.expected);
    }
  }
}

TEST(ParseBundledRepository, EveryCatalogueProjectHasOne) {
  EXPECT_EQ(*releases::parse_bundled_repository("zelda64"), "Zelda64Recomp/Zelda64Recomp");
  EXPECT_EQ(*releases::parse_bundled_repository("jak-ii-opengoal"), "open-goal/jak-project");
  const auto games = catalogue::load_bundled_catalogue();
  ASSERT_TRUE(games);
  // Both ways to a repository are checked for each project, by its id and by its source text.
  for (const auto& game : *games) {
    EXPECT_TRUE(releases::parse_bundled_repository(game.id)) << game.id;
    EXPECT_TRUE(releases::repository_from_source(game.source)) << game.source;
  }
  auto unknown = releases::parse_bundled_repository("custom-1700000000000");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Unknown PC catalogue project.");
}

}  // namespace
