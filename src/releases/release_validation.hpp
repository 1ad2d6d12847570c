#pragma once
// How much of a GitHub release the launcher trusts: which repository a
// project belongs to, whether a release really comes from it, which assets
// become records (and which of those are managed packages with a known
// digest), and whether a cached release offers something new.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/installer_registry.hpp"
#include "catalogue/release_info.hpp"
#include "library/library_document.hpp"
#include "releases/bundled_repository.hpp"
#include "releases/github_records.hpp"
#include "runtime/result.hpp"

namespace releases {

inline constexpr std::size_t MAX_RELEASE_TAG_BYTES = 160;
inline constexpr std::size_t MAX_RELEASE_NAME_CHARS = 240;
inline constexpr std::size_t MAX_RELEASE_BODY_CHARS = 30'000;
inline constexpr std::size_t MAX_RELEASE_ASSETS = 30;
inline constexpr std::size_t MAX_ASSET_NAME_BYTES = 200;
inline constexpr std::uint64_t MIN_MANAGED_ASSET_BYTES = 1;
inline constexpr std::uint64_t MAX_MANAGED_ASSET_BYTES = 1'073'741'824;

// The ReleaseInfo made from a release of the game's repository, or
// "Draft releases cannot be installed.", the repository texts, or
// "The release does not match its bundled repository.".
Result<catalogue::ReleaseInfo> validate_github_release(std::string_view game_id,
                                                       GitHubRelease release,
                                                       std::uint64_t now_millis);

struct AssetSelection {
  std::string_view repository;
  const catalogue::Recipe* recipe = nullptr;  // none for a game without one
  std::uint64_t release_id = 0;
  std::string_view tag;
};

// The asset as a record, or none when it is skipped.
std::optional<catalogue::ReleaseAsset> select_release_asset(const AssetSelection& selection,
                                                            GitHubAsset asset);

// The name ends in "." + the recipe's format and holds every include and no
// exclude (ASCII letters lowered in the name only).
bool asset_matches_recipe(const catalogue::Recipe& recipe, std::string_view name);

// An https address on GitHub's web host under "/<repository>/releases/download/",
// without user info, port, query, fragment or "/../".
bool is_release_download_url(std::string_view url, std::string_view repository);

// True when the cached release offers a managed package other than the
// entry's current installed version.
bool release_has_update(const library::Entry& entry, const catalogue::ReleaseInfo& release);

}  // namespace releases
