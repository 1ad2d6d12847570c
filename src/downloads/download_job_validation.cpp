#include "downloads/download_job_validation.hpp"

#include <string>

#include "catalogue/installer_registry.hpp"
#include "platform/url.hpp"
#include "releases/bundled_repository.hpp"
#include "runtime/game_id.hpp"
#include "runtime/hex_digest.hpp"

namespace downloads {

namespace {

// A direct release-asset address on GitHub's web host under the repository.
// Kept here until the release checks bring their own form of the same test.
bool is_release_download_url(std::string_view url, std::string_view repository) {
  auto parsed = platform::parse_url(url);
  if (!parsed) return false;
  if (parsed->scheme != "https" || parsed->host != "github.com") return false;
  if (!parsed->username.empty() || parsed->password || parsed->port || parsed->query ||
      parsed->fragment)
    return false;
  const std::string prefix = "/" + std::string(repository) + "/releases/download/";
  return parsed->path.starts_with(prefix) && parsed->path.find("/../") == std::string::npos;
}

// The recipe's format as the extension, every include and no exclude in the
// name with ASCII letters lowered.
bool asset_matches_recipe(const catalogue::Recipe& recipe, std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!lower.ends_with("." + recipe.format)) return false;
  for (const auto& word : recipe.includes)
    if (lower.find(word) == std::string::npos) return false;
  for (const auto& word : recipe.excludes)
    if (lower.find(word) != std::string::npos) return false;
  return true;
}

}  // namespace

Status validate_download_job(const Job& job) {
  auto repository = releases::parse_bundled_repository(job.game_id);
  if (!repository) return fail(std::move(repository.error()));

  const catalogue::Support* support = catalogue::find_installer_support(job.game_id);
  if (support == nullptr || !support->recipe) return fail(std::string(NO_INSTALLATION_ADAPTER));
  const catalogue::Recipe& recipe = *support->recipe;

  const auto& dependency = job.asset.dependency;
  if (dependency.has_value() != recipe.dependency.has_value() ||
      (dependency && *dependency != *recipe.dependency))
    return fail(std::string(DEPENDENCY_MISMATCH));
  if (dependency &&
      (!is_release_download_url(dependency->url, dependency->repository) ||
       !runtime::is_sha256_hex(dependency->sha256) || dependency->required_tag != job.release.tag))
    return fail(std::string(INVALID_PACKAGE_DEPENDENCY));

  const auto& asset = job.asset;
  const bool package_ok =
      runtime::is_well_formed_game_id(job.id) && job.release.game_id == job.game_id &&
      is_release_download_url(asset.url, *repository) && asset_matches_recipe(recipe, asset.name) &&
      asset.managed && asset.size >= 1 && asset.size <= MAX_MANAGED_ASSET_BYTES && asset.sha256 &&
      runtime::is_sha256_hex(*asset.sha256);
  if (!package_ok) return fail(std::string(INVALID_DOWNLOAD_METADATA));
  return {};
}

}  // namespace downloads
