/*
 * Decides which parts of a GitHub release become a record, and later whether that record counts as
 * an update. validate_github_release checks the release as a whole, then sends its assets one by
 * one through select_release_asset, which drops an asset, keeps it as a plain record or marks it
 * managed. Managed needs a recipe match and a SHA-256, taken from GitHub's digest or else from a
 * pin in the recipe. release_has_update goes by managed assets alone, so plain records never
 * announce an update.
 */
#include "releases/release_validation.hpp"

#include <algorithm>

#include "platform/url.hpp"
#include "releases/github_hosts.hpp"
#include "text/unicode_text.hpp"

namespace releases {
namespace {

// Changes only A to Z and leaves other bytes as they are, so UTF-8 sequences stay intact.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Also true for an empty text, so the caller has to check the length itself.
bool is_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

}  // namespace

// With format "zip", include "win" and exclude "debug", "Game-Win.zip" matches and
// "Game-Win-Debug.zip" does not. A capital ASCII letter in a recipe's word would find nothing in
// the lowered name.
bool asset_matches_recipe(const catalogue::Recipe& recipe, std::string_view name) {
  const std::string lower = ascii_lower(name);
  if (!lower.ends_with("." + recipe.format)) return false;
  for (const auto& word : recipe.includes)
    if (lower.find(word) == std::string::npos) return false;
  for (const auto& word : recipe.excludes)
    if (lower.find(word) != std::string::npos) return false;
  return true;
}

bool is_release_download_url(std::string_view text, std::string_view repository) {
  auto url = platform::parse_url(text);
  if (!url) return false;
  if (url->scheme != "https" || url->host != GITHUB_WEB_HOST) return false;
  if (!url->username.empty() || url->password || url->port || url->query || url->fragment)
    return false;
  // The slash after the repository keeps "a/b" from matching a path under "/a/bc/".
  const std::string prefix = "/" + std::string(repository) + "/releases/download/";
  if (!url->path.starts_with(prefix)) return false;
  return url->path.find("/../") == std::string::npos;
}

std::optional<catalogue::ReleaseAsset> select_release_asset(const AssetSelection& s,
                                                            GitHubAsset asset) {
  const std::string lower = text::unicode_lower(asset.name);
  if (asset.name.size() > MAX_ASSET_NAME_BYTES) return std::nullopt;
  // Both ends are included: 1 byte and exactly 1 GiB pass.
  if (asset.size < MIN_MANAGED_ASSET_BYTES || asset.size > MAX_MANAGED_ASSET_BYTES) return std::nullopt;
  if (!is_release_download_url(asset.browser_download_url, s.repository)) return std::nullopt;
  // An asset still being uploaded has no file behind its address yet.
  if (asset.state && *asset.state != "uploaded") return std::nullopt;

  const bool recipe_match = s.recipe && asset_matches_recipe(*s.recipe, asset.name);
  // A recipe match stands in for the Windows words, so a recipe can accept a name that has none of
  // them.
  if (!recipe_match && lower.find("windows") == std::string::npos &&
      lower.find("win64") == std::string::npos && lower.find("win32") == std::string::npos)
    return std::nullopt;
  // Applies to recipe matches too: a recipe whose format is "tar.gz" would yield no asset.
  if (!lower.ends_with(".zip") && !lower.ends_with(".exe") && !lower.ends_with(".7z"))
    return std::nullopt;

  catalogue::ReleaseAsset out;
  out.id = asset.id;
  out.size = asset.size;
  out.integrity_source = "github";
  constexpr std::string_view prefix = "sha256:";
  // The whole text must be 7 + 64 = 71 characters long. A digest in another form is not an error;
  // the pins are tried instead.
  if (asset.digest && asset.digest->starts_with(prefix) &&
      asset.digest->size() == prefix.size() + 64 && is_hex(std::string_view(*asset.digest).substr(prefix.size()))) {
    out.sha256 = ascii_lower(std::string_view(*asset.digest).substr(prefix.size()));
  } else if (s.recipe) {
    for (const auto& pin : s.recipe->pins) {
      // Id, name and size must all agree, so a file uploaded again under a new asset id does not
      // inherit the old pin's digest.
      if (pin.release_id == s.release_id && pin.asset_id == asset.id && pin.name == asset.name &&
          pin.bytes == asset.size) {
        out.sha256 = pin.sha256;
        out.integrity_source = "reviewed-pinned";
        break;
      }
    }
  }
  // A match without a digest, or with a dependency bound to another tag, is still returned, only
  // not as managed. recipe_match comes first because it is false when there is no recipe, which
  // guards the dereference.
  out.managed = recipe_match && out.sha256 &&
                (!s.recipe->dependency || s.recipe->dependency->required_tag == s.tag);
  if (out.managed && s.recipe->dependency) out.dependency = s.recipe->dependency;
  out.name = std::move(asset.name);
  out.url = std::move(asset.browser_download_url);
  return out;
}

Result<catalogue::ReleaseInfo> validate_github_release(std::string_view game_id,
                                                       GitHubRelease release,
                                                       std::uint64_t now_millis) {
  if (release.draft) return fail("Draft releases cannot be installed.");
  auto repository = TRY(parse_bundled_repository(game_id));
  const std::string page_prefix =
      std::string(GITHUB_WEB_ORIGIN) + "/" + repository + "/releases/tag/";
  if (!release.html_url.starts_with(page_prefix) || release.tag_name.size() > MAX_RELEASE_TAG_BYTES)
    return fail("The release does not match its bundled repository.");

  const catalogue::Support* support = catalogue::find_installer_support(game_id);
  const catalogue::Recipe* recipe = support && support->recipe ? &*support->recipe : nullptr;

  catalogue::ReleaseInfo info;
  info.game_id = std::string(game_id);
  info.release_id = release.id;
  // Holds views of `repository` and `release.tag_name`, so the tag may be moved into `info` only
  // after the loop.
  const AssetSelection selection{repository, recipe, release.id, release.tag_name};
  for (auto& asset : release.assets) {
    // Counts accepted assets, so skipped ones take no room. Those after the thirtieth are left out
    // without a failure.
    if (info.assets.size() == MAX_RELEASE_ASSETS) break;
    if (auto a = select_release_asset(selection, std::move(asset))) info.assets.push_back(std::move(*a));
  }
  info.tag = std::move(release.tag_name);
  // A long name or body is cut, whereas a long tag refuses the release.
  info.name = text::first_chars(release.name.value_or(""), MAX_RELEASE_NAME_CHARS);
  info.body = text::first_chars(release.body.value_or(""), MAX_RELEASE_BODY_CHARS);
  info.url = std::move(release.html_url);
  info.published_at = release.published_at.value_or("");
  info.checked_at = now_millis;
  info.prerelease = release.prerelease;
  return info;
}

bool release_has_update(const library::Entry& entry, const catalogue::ReleaseInfo& release) {
  if (!entry.managed || release.assets.empty()) return false;
  const library::InstalledVersion& current = entry.managed->current;
  // Release ids are compared for difference, not for order. Within the same release, a changed
  // asset id, digest or dependency counts as an update.
  if (current.release_id != release.release_id)
    return std::any_of(release.assets.begin(), release.assets.end(),
                       [](const catalogue::ReleaseAsset& a) { return a.managed; });
  for (const auto& asset : release.assets) {
    if (!asset.managed) continue;
    if (asset.id != current.asset_id || !asset.sha256 || *asset.sha256 != current.digest)
      return true;
    if (asset.dependency.has_value() != current.dependency.has_value()) return true;
    // The line above has made sure that both dependencies are present or both absent, so
    // current.dependency can be read here.
    if (asset.dependency && asset.dependency->sha256 != current.dependency->sha256) return true;
  }
  return false;
}

}  // namespace releases
