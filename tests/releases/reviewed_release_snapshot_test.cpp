/*
 * Holds the bundled snapshot of reviewed releases to facts written out here. The tests parse the
 * snapshot text through snapshot() and compare it with the installer registry, with the ROWS table
 * and its totals, with limits on the form of each record, and with the exact text the JSON writer
 * produces. Projects that share a repository must also carry the same release. A new snapshot
 * therefore usually means changing ROWS, the totals and the limits together.
 */
#include "releases/reviewed_release_snapshot.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "catalogue/installer_registry.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "releases/bundled_repository.hpp"
#include "releases/release_cache.hpp"

namespace {

using catalogue::ReleaseInfo;
using releases::ReleaseMap;

// Unreadable text throws with the reader's message, which ends the calling test as a failure. The
// map is returned by value and parsed again on each call.
ReleaseMap snapshot() {
  auto map = releases::read_reviewed_release_snapshot(releases::REVIEWED_RELEASE_SNAPSHOT);
  if (!map) throw std::runtime_error(map.error());
  return *map;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. For the bytes
// C3 A9, C3 is counted and A9 is not, so the result is 1 where size() gives 2.
std::size_t chars(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool is_lower_hex64(const std::string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The snapshot's reviewed facts, one row per project.
struct Row {
  const char* id;
  const char* tag;
  std::size_t assets;
  const char* managed;
  const char* integrity;
  bool prerelease;
};

// Rows are looked up by id, so their order does not matter to the tests. Ids must not repeat: a
// doubled row would leave another project unchecked while the sizes still agree.
const Row ROWS[] = {
    {"2-ship-2-harkinian", "5.0.1", 1, "2Ship-Battler-Bravo-Win64.zip", "github", false},
    {"blinx-2-masters-of-time-space", "v2026.11.0", 1, "blinx2-wizard-v2026.11.0-windows-x64.zip",
     "github", false},
    {"blinx-the-time-sweeper-recompiled", "beta-2026.11.03.1", 1,
     "BlinxRecomp-windows-x64-2026.11.03.1.zip", "github", false},
    {"bubble-bobble-nes-static-recomp", "v1.1.0", 1,
     "Bubble-Bobble-NES-Static-Recomp-Windows-v1.1.0.zip", "github", false},
    {"daggerfall-unity", "v1.1.1-cve-2025", 2, "dfu_windows_64bit-v1.1.1.zip", "github", false},
    {"devilutionx", "1.5.5", 3, "devilutionx-windows-x86_64.zip", "github", false},
    {"double-dragon-iii-nes-static-recomp", "v1.0.0", 2,
     "Double-Dragon-III-NES-Static-Recomp-1.0.0-Windows-x64.zip", "github", false},
    {"doukutsu-rs", "1.0.0", 2, "doukutsu-rs_windows_1.0.0.x86_64.exe", "github", false},
    {"eternal-darkness-recomp", "v0.9.6", 1, "EternalDarkness-windows-x64-202610200024-1cb3fe6.zip",
     "github", false},
    {"faxanadu-recompiled", "v2.5.0", 1, "FaxanaduRecomp-windows-x64.zip", "github", false},
    {"ghostship", "3.0.0", 1, "Nautilus-Alfa-Win64.zip", "github", false},
    {"jak-and-daxter-opengoal", "v0.3.9", 2, "opengoal-windows-v0.3.9.zip", "github", false},
    {"jak-ii-opengoal", "v0.3.9", 2, "opengoal-windows-v0.3.9.zip", "github", false},
    {"jersey-devil-recompiled", "v0.3.3", 1, "JerseyDevilRecomp-v0.3.3-windows-x64.zip", "github",
     false},
    {"mega-man-2-nes-static-recomp", "v1.2.0", 2, "Mega-Man-2-NES-Static-Recomp-1.2.0-Windows.zip",
     "github", false},
    {"mega-man-6-nes-static-recomp", "v1.2.0", 2, "Mega-Man-6-NES-Static-Recomp-1.2.0-Windows.zip",
     "github", false},
    {"metroid-nes-recompiled", "v0.2.5", 1, "MetroidNESRecomp-0.2.5-USA-NTSC-windows-x64.zip",
     "github", false},
    {"openenroth", "nightly", 4, "OpenEnroth_nightly_Windows_x86_64_RelWithDebInfo.zip", "github",
     true},
    {"openrct2-pc", "v0.5.7", 9, "OpenRCT2-v0.5.7-windows-portable-x64.zip", "github", false},
    {"paperboat", "1.0.3", 1, "Paperboat-Mulberry-Delta-Win64.zip", "github", false},
    {"parappa-the-rapper-recompiled", "v0.1.3", 1, "prtr-v0.1.3-windows-x64.zip", "github", false},
    {"r-e-l-i-v-e", "github-v1.1.0", 4, "Windows64-Debug-relive-binaries.zip", "github", false},
    {"rigelengine", "v0.9.1", 1, "rigelengine_win_x64.zip", "reviewed-pinned", false},
    {"rocket-knight-adventures-recomp", "v1.0.3", 1,
     "RocketKnightAdventuresRecomp-windows-x64-v1.0.3.zip", "github", false},
    {"sd-gundam-dimension-war-recompiled", "v0.1.2", 1,
     "SDGundamDimensionWarVirtualBoyRecomp-windows-x64.zip", "github", true},
    {"shipwright", "9.3.1", 1, "SoH-Dewey-Bravo-Win64.zip", "github", false},
    {"sonic-cd-recompiled", "v0.0.5", 1, "SonicCD-0.0.5-windows-x64.zip", "github", false},
    {"sonic-cd-rsdkv3", "1.3.3", 2, "v3-windows-x64.zip", "github", false},
    {"sonic-mania-decompilation", "v1.1.1", 2, "mania-windows-x64.zip", "github", false},
    {"sonic-the-hedgehog-2-rsdkv4", "1.3.3", 2, "v4-windows-x64.zip", "github", false},
    {"sonic-the-hedgehog-rsdkv4", "1.3.3", 2, "v4-windows-x64.zip", "github", false},
    {"spaghettikart", "1.0.0", 1, "spaghetti-windows.zip", "github", false},
    {"starship", "v2.0.0", 1, "Starship-Barnard-Alfa-Windows.zip", "reviewed-pinned", false},
    {"the-force-engine", "v1.22.420", 1, "TheForceEngine-v1.22.420.zip", "github", false},
    {"tomb-raider-i-trx", "trx-1.12", 2, "TRX-1.12-Windows.zip", "github", false},
    {"tomb-raider-ii-trx", "trx-1.12", 2, "TRX-1.12-Windows.zip", "github", false},
    {"tomb-raider-iii-trx", "trx-1.12", 2, "TRX-1.12-Windows.zip", "github", false},
    {"um-jammer-lammy-recompiled", "v0.1.1", 1, "ujl-v0.1.1-windows-x64.zip", "github", false},
    {"wario-world-recomp", "v1.0", 1, "WarioWorldRecomp-v1.0.zip", "github", false},
    {"zelda64", "v1.2.2", 1, "Zelda64Recompiled-v1.2.2-Windows.zip", "github", false},
};

TEST(ReviewedReleaseSnapshot, SeedsExactlyTheProjectsWithARecipe) {
  const auto map = snapshot();
  std::set<std::string> recipes, seeded;
  for (const auto& [id, support] : catalogue::installer_registry())
    if (support.recipe) recipes.insert(id);
  for (const auto& [id, release] : map) {
    seeded.insert(id);
    EXPECT_EQ(release.game_id, id);
  }
  // Comparing the sets catches both a project with a recipe but no release and a release whose
  // project has no recipe.
  EXPECT_EQ(seeded, recipes);
  // The fixed count also notices a project that disappears from the registry and the snapshot
  // together.
  EXPECT_EQ(map.size(), 40u);
}

TEST(ReviewedReleaseSnapshot, MatchesTheReviewedTable) {
  const auto map = snapshot();
  // Checked first because the loop walks ROWS: an extra project in the map would otherwise go
  // unseen.
  ASSERT_EQ(std::size(ROWS), map.size());
  std::size_t assets = 0, managed = 0, github = 0, pinned = 0;
  for (const auto& row : ROWS) {
    SCOPED_TRACE(row.id);
    const auto& release = map.at(row.id);
    EXPECT_EQ(release.tag, row.tag);
    EXPECT_EQ(release.assets.size(), row.assets);
    EXPECT_EQ(release.prerelease, row.prerelease);
    const auto* asset = catalogue::find_managed_asset(release);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name, row.managed);
    EXPECT_EQ(asset->integrity_source, row.integrity);
    assets += release.assets.size();
    for (const auto& a : release.assets) {
      managed += a.managed;
      github += a.integrity_source == "github";
      pinned += a.integrity_source == "reviewed-pinned";
    }
  }
  // The totals tie together: 68 and 2 make 70, so each asset has one of the two sources, and 40
  // managed assets match the 40 projects. The other 30 are plain candidates.
  EXPECT_EQ(assets, 70u);
  EXPECT_EQ(managed, 40u);
  EXPECT_EQ(github, 68u);
  EXPECT_EQ(pinned, 2u);
}

TEST(ReviewedReleaseSnapshot, EveryRecordKeepsTheRulesOfALiveCheck) {
  // regex_match must cover the whole text, so fractions of a second or a numeric offset fail.
  // Digits are counted, not checked for range.
  const std::regex time_form("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z");
  std::size_t empty_names = 0, empty_bodies = 0;
  for (const auto& [id, release] : snapshot()) {
    SCOPED_TRACE(id);
    // Relies on seeded projects having a recipe, the rule SeedsExactlyTheProjectsWithARecipe
    // tests.
    const auto& recipe = *catalogue::find_installer_support(id)->recipe;
    auto repository = releases::parse_bundled_repository(id);
    ASSERT_TRUE(repository);
    const std::string site = "https://github.com/" + *repository;
    EXPECT_EQ(release.url, site + "/releases/tag/" + release.tag);
    // All records carry one check time, so a record refreshed on its own fails here.
    EXPECT_EQ(release.checked_at, 1793715163656u);
    EXPECT_TRUE(std::regex_match(release.published_at, time_form)) << release.published_at;
    // Much tighter than the 240 characters a live check cuts a name to. It describes the present
    // data, so a longer name in a new snapshot means raising it.
    EXPECT_LE(chars(release.name), 43u);
    EXPECT_LE(chars(release.body), 30000u);
    // The longest tag in ROWS, beta-2026.11.03.1, has exactly 17 characters.
    EXPECT_LE(release.tag.size(), 17u);
    empty_names += release.name.empty();
    empty_bodies += release.body.empty();
    std::size_t managed = 0;
    for (const auto& asset : release.assets) {
      SCOPED_TRACE(asset.name);
      EXPECT_EQ(asset.url, site + "/releases/download/" + release.tag + "/" + asset.name);
      // Stricter than live selection, which also keeps an asset without a hash.
      ASSERT_TRUE(asset.sha256);
      EXPECT_TRUE(is_lower_hex64(*asset.sha256));
      EXPECT_LE(asset.name.size(), 60u);
      EXPECT_GE(asset.size, 382060u);
      EXPECT_LE(asset.size, 362889582u);
      if (!asset.managed) {
        EXPECT_FALSE(asset.dependency);
        continue;
      }
      ++managed;
      // The format is stored without its dot, so zip is compared as .zip; doukutsu-rs shows that
      // it can also be exe.
      EXPECT_TRUE(asset.name.ends_with("." + recipe.format));
      // Both sides are optional: they must both be absent or hold equal dependencies.
      EXPECT_EQ(asset.dependency, recipe.dependency);
      if (recipe.dependency) {
        EXPECT_EQ(recipe.dependency->required_tag, release.tag);
      }
      // The hash of such an asset comes from the recipe's pin, so release, asset id, name, size
      // and hash must all agree with it.
      if (asset.integrity_source == "reviewed-pinned") {
        ASSERT_EQ(recipe.pins.size(), 1u);
        const auto& pin = recipe.pins[0];
        EXPECT_EQ(release.release_id, pin.release_id);
        EXPECT_EQ(asset.id, pin.asset_id);
        EXPECT_EQ(asset.name, pin.name);
        EXPECT_EQ(asset.size, pin.bytes);
        EXPECT_EQ(*asset.sha256, pin.sha256);
      }
    }
    // Exactly one managed asset leaves find_managed_asset no choice between several.
    EXPECT_EQ(managed, 1u);
  }
  EXPECT_EQ(empty_names, 1u);
  EXPECT_EQ(empty_bodies, 1u);
  const auto map = snapshot();
  EXPECT_TRUE(map.at("sonic-mania-decompilation").assets[0].dependency);
  EXPECT_EQ(map.at("sonic-mania-decompilation").assets[0].dependency->module, "v5U/Game.dll");
}

TEST(ReviewedReleaseSnapshot, SharedRepositoriesCarryOneRelease) {
  const auto map = snapshot();
  const std::vector<std::vector<std::string>> groups = {
      {"jak-and-daxter-opengoal", "jak-ii-opengoal"},
      {"sonic-the-hedgehog-2-rsdkv4", "sonic-the-hedgehog-rsdkv4"},
      {"tomb-raider-i-trx", "tomb-raider-ii-trx", "tomb-raider-iii-trx"}};
  for (const auto& group : groups) {
    ReleaseInfo first = map.at(group[0]);
    for (const auto& id : group) {
      SCOPED_TRACE(id);
      ReleaseInfo other = map.at(id);
      // The project id is the one field allowed to differ. Overwriting it in a copy lets a single
      // comparison cover all the rest.
      other.game_id = first.game_id;
      EXPECT_EQ(other, first);
    }
  }
}

TEST(ReviewedReleaseSnapshot, TextIsThePrettyMapWithAFinalLineFeed) {
  const auto map = snapshot();
  auto text = json::write_text(map, json::Form::pretty);
  ASSERT_TRUE(text);
  // The writer leaves out the final line feed, so it is added here. Reading and writing must give
  // back the same bytes, so a hand edit with other spacing or key order fails, as does a key the
  // reader drops.
  EXPECT_EQ(*text + "\n", releases::REVIEWED_RELEASE_SNAPSHOT);
}

}  // namespace
