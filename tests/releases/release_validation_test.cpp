/*
 * Tests the path of a GitHub release from request to update decision. A redirect is judged by its
 * use, its host and the number of addresses visited; an asset by name, size, state and digest,
 * with or without a recipe; a whole release against the catalogue; and an installed package
 * against what the release offers. Small helpers build releases and assets in memory with fixed
 * ids, so asset() and the pin it has to meet must change together.
 */
#include "releases/release_validation.hpp"

#include <gtest/gtest.h>

#include "catalogue/installer_registry.hpp"
#include "releases/release_client.hpp"
#include "text/unicode_text.hpp"

namespace {

using releases::GitHubAsset;
using releases::GitHubRelease;

// The parse result is dereferenced without a check, so text passed through here must be a URL that
// parse_url accepts.
platform::Url url(const char* text) { return *platform::parse_url(text); }

TEST(ApproveReleaseRedirect, KeepsEachClientOnItsHosts) {
  const std::vector<std::string> one{"https://api.github.com/x"};
  using enum releases::ReleaseUse;
  // What is followed depends on the use: api.github.com is accepted for metadata and refused for
  // download, github.com the other way round. Storage hosts match by full name, so a further label
  // in front of objects.githubusercontent.com is refused.
  struct Case {
    const char* next;
    releases::ReleaseUse use;
    std::size_t visited;
    bool follow;
  } cases[] = {
      {"https://api.github.com/repos/a/b", metadata, 1, true},
      {"https://github.com/a/b", metadata, 1, false},  // metadata never leaves the API host
      {"https://github.com/a/b/releases/download/v1/x.zip", download, 1, true},
      {"https://objects.githubusercontent.com/x", download, 1, true},
      {"https://release-assets.githubusercontent.com/x", download, 1, true},
      {"https://api.github.com/x", download, 1, false},
      {"https://objects.githubusercontent.com:8443/x", download, 1, false},
      {"https://objects.githubusercontent.com:443/x", download, 1,
       true},  // the default port is no port
      {"https://user@objects.githubusercontent.com/x", download, 1, false},
      {"https://:pw@objects.githubusercontent.com/x", download, 1, false},
      {"http://objects.githubusercontent.com/x", download, 1, false},
      {"https://evil.objects.githubusercontent.com/x", download, 1, false},
      {"https://140.82.112.3/x", download, 1, false},
      {"https://github.com/x", download, 5, true},   // fifth redirect: five URLs visited
      {"https://github.com/x", download, 6, false},  // sixth redirect refused
  };
  for (const auto& c : cases) {
    // The list holds equal copies of one address, so repetition is no reason to refuse; five
    // entries pass and six do not, with nothing but the length changed.
    const std::vector<std::string> visited(c.visited, "https://github.com/");
    const auto r = releases::approve_release_redirect(url(c.next), visited, c.use);
    EXPECT_EQ(r.has_value(), c.follow) << c.next << " visited " << c.visited;
    if (!r) {
      EXPECT_EQ(r.error(), "Unapproved release redirect");
    }
  }
}

TEST(ReleaseRequestSuffix, FollowsTheChannel) {
  EXPECT_EQ(releases::release_request_suffix("stable"), "latest");
  // GitHub's latest endpoint leaves out prereleases, so this channel asks for a list of up to ten
  // releases. The suffix starts with ? because it is a query on the list address, not a further
  // path segment.
  EXPECT_EQ(releases::release_request_suffix("prerelease"), "?per_page=10");
  EXPECT_EQ(releases::release_request_suffix("nightly"), "tags/nightly");
  // An unknown channel gets the same suffix as stable instead of an error.
  EXPECT_EQ(releases::release_request_suffix("weekly"), "latest");
  EXPECT_EQ(releases::release_user_agent(), "lanternoak/0.8.0 (+https://community.marrowvista.games)");
}

catalogue::Recipe zip_recipe() {
  catalogue::Recipe r;
  r.format = "zip";
  r.includes = {"game", "windows"};
  r.excludes = {"debug"};
  return r;
}

TEST(AssetMatchesRecipe, LowersAsciiInTheNameOnly) {
  const auto r = zip_recipe();
  EXPECT_TRUE(releases::asset_matches_recipe(r, "Game-Windows-x64.ZIP"));
  // Both includes occur here, but one exclude is enough to refuse the name.
  EXPECT_FALSE(releases::asset_matches_recipe(r, "game-windows-debug.zip"));
  EXPECT_FALSE(releases::asset_matches_recipe(r, "game-windows.7z"));
  EXPECT_FALSE(releases::asset_matches_recipe(r, "game-linux.zip"));
  auto upper = r;
  upper.includes = {"Game"};  // entries are used as stored: an upper-case one never occurs
  EXPECT_FALSE(releases::asset_matches_recipe(upper, "Game.zip"));
  upper.includes = {""};
  EXPECT_TRUE(releases::asset_matches_recipe(upper, "anything.zip"));
}

// Owner and repository are compared with their case, and a query or fragment is refused. The row
// with ../.. begins with the right path as plain text but resolves to /Owner/Repo/x/a.zip, outside
// releases/download, so a prefix test on the raw string would not be enough.
TEST(IsReleaseDownloadUrl, OnlyTheRepositoryDownloadsOnTheWebHost) {
  const char* repo = "Owner/Repo";
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://github.com/Owner/Repo/releases/download/v1/a.zip", true},
      {"https://github.com/owner/repo/releases/download/v1/a.zip", false},
      {"https://github.com/Owner/Repo/releases/download/v1/a.zip?x=1", false},
      {"https://github.com/Owner/Repo/releases/download/v1/a.zip#f", false},
      {"https://github.com:444/Owner/Repo/releases/download/v1/a.zip", false},
      {"https://u:p@github.com/Owner/Repo/releases/download/v1/a.zip", false},
      {"http://github.com/Owner/Repo/releases/download/v1/a.zip", false},
      {"https://github.com/Other/Repo/releases/download/v1/a.zip", false},
      {"https://objects.githubusercontent.com/Owner/Repo/releases/download/v1/a.zip", false},
      {"https://github.com/Owner/Repo/releases/download/../../x/a.zip", false},
      {"not a url", false},
  };
  for (const auto& c : cases) EXPECT_EQ(releases::is_release_download_url(c.url, repo), c.ok) << c.url;
}

GitHubAsset asset(std::string name, std::uint64_t size = 10,
                  std::optional<std::string> digest = std::nullopt) {
  GitHubAsset a;
  a.id = 7;
  // Must come before the move in the next line, which leaves name with unspecified content.
  a.browser_download_url = "https://github.com/Owner/Repo/releases/download/v1/" + name;
  a.name = std::move(name);
  a.size = size;
  a.digest = std::move(digest);
  return a;
}

// There are three outcomes: nothing, a plain candidate with managed false, or a managed asset. In
// these cases managed comes with a recipe match, a hash and, where the recipe names a dependency,
// the required tag.
TEST(SelectReleaseAsset, SkipsWhatCannotBeTrustedAndMarksManagedPackages) {
  const std::string hex(64, 'A');
  const std::string lower_hex(64, 'a');
  auto recipe = zip_recipe();
  // The pin repeats c where the GitHub digest repeats a, so the resulting hash shows which source
  // was used.
  recipe.pins = {{.release_id = 5, .asset_id = 7, .name = "game-windows.zip", .bytes = 10, .sha256 = std::string(64, 'c')}};
  // Refers to recipe by address, so the dependency set near the end of the test is seen through
  // this same selection.
  const releases::AssetSelection with_recipe{"Owner/Repo", &recipe, 5, "v1"};
  const releases::AssetSelection no_recipe{"Owner/Repo", nullptr, 5, "v1"};

  // Size and name length bounds.
  EXPECT_FALSE(releases::select_release_asset(no_recipe, asset("x-windows.zip", 0)));
  // The limit is inclusive: 1,073,741,824 bytes (2 to the power of 30) pass, one more does not.
  EXPECT_FALSE(releases::select_release_asset(no_recipe, asset("x-windows.zip", 1'073'741'825)));
  EXPECT_TRUE(releases::select_release_asset(no_recipe, asset("x-windows.zip", 1)));
  EXPECT_TRUE(releases::select_release_asset(no_recipe, asset("x-windows.zip", 1'073'741'824)));
  // The ending -windows.zip has 12 characters, so 189 gives a name of 201, which is refused, and
  // 188 gives 200, which is the longest accepted.
  EXPECT_FALSE(releases::select_release_asset(no_recipe, asset(std::string(189, 'w') + "-windows.zip")));
  EXPECT_TRUE(releases::select_release_asset(no_recipe, asset(std::string(188, 'w') + "-windows.zip")));

  // Only an asset GitHub calls uploaded, or one without a state, has its file yet.
  const struct {
    std::optional<std::string> state;
    bool kept;
  } states[] = {{std::nullopt, true}, {"uploaded", true}, {"open", false}, {"", false}};
  for (const auto& c : states) {
    auto uploading = asset("game-windows.zip", 10, "sha256:" + hex);
    uploading.state = c.state;
    EXPECT_EQ(releases::select_release_asset(with_recipe, uploading).has_value(), c.kept)
        << c.state.value_or("no state");
  }

  // Candidates without a recipe match.
  EXPECT_TRUE(releases::select_release_asset(no_recipe, asset("Tool-WINDOWS.zip")));
  EXPECT_FALSE(releases::select_release_asset(no_recipe, asset("tool-linux.zip")));
  EXPECT_FALSE(releases::select_release_asset(no_recipe, asset("tool-win64.tar.gz")));
  EXPECT_TRUE(releases::select_release_asset(no_recipe, asset("tool-win32.7z")));

  // GitHub digest (stored lower case) wins over a pin.
  auto a = releases::select_release_asset(with_recipe, asset("game-windows.zip", 10, "sha256:" + hex));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->managed);
  EXPECT_EQ(a->sha256, lower_hex);
  EXPECT_EQ(a->integrity_source, "github");
  // No digest: the pin's.
  a = releases::select_release_asset(with_recipe, asset("game-windows.zip"));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->managed);
  EXPECT_EQ(a->sha256, std::string(64, 'c'));
  EXPECT_EQ(a->integrity_source, "reviewed-pinned");
  // A digest of another form is ignored; a pin for another size does not apply.
  a = releases::select_release_asset(with_recipe, asset("game-windows.zip", 11, "SHA256:" + hex));
  ASSERT_TRUE(a);
  // The name fits the recipe, yet 11 bytes miss the pin's 10, and the upper-case SHA256: prefix is
  // not read as a digest. With no hash from either source the asset is kept, but not managed.
  EXPECT_FALSE(a->managed);
  EXPECT_FALSE(a->sha256);
  EXPECT_EQ(a->integrity_source, "github");

  // The dependency rides only on a managed asset of the required tag.
  recipe.dependency = catalogue::Dependency{.repository = "Owner/Engine",
                                            .release_id = 1,
                                            .asset_id = 2,
                                            .name = "e.zip",
                                            .bytes = 3,
                                            .url = "u",
                                            .sha256 = lower_hex,
                                            .required_tag = "v1",
                                            .module = "m"};
  a = releases::select_release_asset(with_recipe, asset("game-windows.zip", 10, "sha256:" + hex));
  ASSERT_TRUE(a && a->managed && a->dependency);
  // The dependency requires v1 and this release is v2, so the asset loses managed too, even with a
  // digest, instead of being offered as managed without its dependency.
  const releases::AssetSelection other_tag{"Owner/Repo", &recipe, 5, "v2"};
  a = releases::select_release_asset(other_tag, asset("game-windows.zip", 10, "sha256:" + hex));
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->managed);
  EXPECT_FALSE(a->dependency);
}

GitHubRelease release_of(std::string repo_path) {
  GitHubRelease r;
  r.id = 99;
  r.tag_name = "v1";
  r.html_url = "https://github.com/" + repo_path + "/releases/tag/v1";
  return r;
}

TEST(ValidateGitHubRelease, ChecksTheRepositoryAndCutsTexts) {
  // zelda64's catalogue source is Zelda64Recomp/Zelda64Recomp.
  auto r = release_of("Zelda64Recomp/Zelda64Recomp");
  r.name = std::string(300, 'n');
  for (int i = 0; i < 40; ++i) {
    auto a = asset("x-windows-" + std::to_string(i) + ".zip");
    a.browser_download_url = "https://github.com/Zelda64Recomp/Zelda64Recomp/releases/download/v1/" + a.name;
    r.assets.push_back(a);
  }
  auto info = releases::validate_github_release("zelda64", r, 1234);
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->name.size(), 240u);
  EXPECT_EQ(info->body, "");
  EXPECT_EQ(info->published_at, "");
  EXPECT_EQ(info->checked_at, 1234u);
  ASSERT_EQ(info->assets.size(), 30u);
  // Assets are taken in order and cut at 30: numbers 0 to 29 stay and the last ten of the forty
  // are dropped.
  EXPECT_EQ(info->assets.back().name, "x-windows-29.zip");

  // Each character here takes two bytes in UTF-8, so two of the three make four bytes; the cut
  // counts characters and does not split one.
  EXPECT_EQ(text::first_chars("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");

  auto draft = r;
  draft.draft = true;
  // The project is unknown as well, but the draft message comes back, so the draft test takes
  // precedence over the catalogue lookup.
  EXPECT_EQ(releases::validate_github_release("no-such-game", draft, 0).error(),
            "Draft releases cannot be installed.");
  EXPECT_EQ(releases::validate_github_release("no-such-game", r, 0).error(),
            "Unknown PC catalogue project.");
  const auto mismatch = "The release does not match its bundled repository.";
  EXPECT_EQ(releases::validate_github_release("zelda64", release_of("zelda64recomp/Zelda64Recomp"), 0).error(),
            mismatch);
  auto long_tag = release_of("Zelda64Recomp/Zelda64Recomp");
  long_tag.tag_name = std::string(161, 't');
  EXPECT_EQ(releases::validate_github_release("zelda64", long_tag, 0).error(), mismatch);
  long_tag.tag_name = std::string(160, 't');
  EXPECT_TRUE(releases::validate_github_release("zelda64", long_tag, 0));
}

TEST(ReleaseHasUpdate, ComparesTheManagedPackageWithTheCurrentVersion) {
  library::Entry entry;
  catalogue::ReleaseInfo release;
  release.release_id = 5;
  catalogue::ReleaseAsset managed{.id = 7,
                                  .name = "a.zip",
                                  .size = 1,
                                  .url = "u",
                                  .sha256 = std::string(64, 'a'),
                                  .managed = true,
                                  .integrity_source = "github",
                                  .dependency = std::nullopt};
  release.assets = {managed};
  EXPECT_FALSE(releases::release_has_update(entry, release));  // nothing installed

  entry.managed = library::ManagedInstallation{};
  auto& current = entry.managed->current;
  current.release_id = 5;
  current.asset_id = 7;
  current.digest = std::string(64, 'a');
  EXPECT_FALSE(releases::release_has_update(entry, release));  // the same package

  // The variants of release 5 each start from a fresh copy, so a single difference leads to the
  // update.
  auto changed = release;
  changed.assets[0].sha256 = std::string(64, 'b');
  EXPECT_TRUE(releases::release_has_update(entry, changed));
  changed = release;
  changed.assets[0].id = 8;
  EXPECT_TRUE(releases::release_has_update(entry, changed));
  changed = release;
  changed.assets[0].dependency = catalogue::Dependency{};
  EXPECT_TRUE(releases::release_has_update(entry, changed));  // a dependency appeared

  auto other = release;
  other.release_id = 6;
  EXPECT_TRUE(releases::release_has_update(entry, other));
  // The release id is still 6, so the answer turns false for want of a managed asset, not because
  // the ids agree.
  other.assets[0].managed = false;
  EXPECT_FALSE(releases::release_has_update(entry, other));  // nothing managed to install
  other.assets.clear();
  EXPECT_FALSE(releases::release_has_update(entry, other));
}

}  // namespace
