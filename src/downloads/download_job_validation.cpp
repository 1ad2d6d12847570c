/*
 * Compares what a job says about itself with the catalogue and the installer recipe, so a job read
 * back from disk is held to the same rules as a new one. The checks go from the game to its
 * dependency and then to the package, and the first failure ends the run.
 */
#include "downloads/download_job_validation.hpp"

#include <string>

#include "catalogue/installer_registry.hpp"
#include "releases/bundled_repository.hpp"
#include "releases/release_validation.hpp"
#include "text/game_id.hpp"
#include "text/hex_digest.hpp"

namespace downloads {

Status validate_download_job(const Job& job) {
  auto repository = TRY(releases::parse_bundled_repository(job.game_id));

  const catalogue::Support* support = catalogue::find_installer_support(job.game_id);
  // Both tests must precede the dereference below: a game may have no support entry, or an entry
  // without a recipe.
  if (support == nullptr || !support->recipe) return fail(std::string(NO_INSTALLATION_ADAPTER));
  const catalogue::Recipe& recipe = *support->recipe;

  const auto& dependency = job.asset.dependency;
  // Either both sides have a dependency or neither has; one that is missing fails just like one
  // that differs.
  if (dependency.has_value() != recipe.dependency.has_value() ||
      (dependency && *dependency != *recipe.dependency))
    return fail(std::string(DEPENDENCY_MISMATCH));
  // Equality with the recipe does not cover the release: a dependency requiring tag "v2" is
  // refused in a job whose release is "v1".
  if (dependency &&
      (!releases::is_release_download_url(dependency->url, dependency->repository) ||
       !text::is_sha256_hex(dependency->sha256) || dependency->required_tag != job.release.tag))
    return fail(std::string(INVALID_PACKAGE_DEPENDENCY));

  const auto& asset = job.asset;
  // The digest is optional in the asset, so its presence is tested before it is read; a job
  // without one is refused.
  const bool package_ok =
      text::is_well_formed_game_id(job.id) && job.release.game_id == job.game_id &&
      releases::is_release_download_url(asset.url, repository) &&
      releases::asset_matches_recipe(recipe, asset.name) && asset.managed && asset.size >= 1 &&
      asset.size <= MAX_MANAGED_ASSET_BYTES && asset.sha256 && text::is_sha256_hex(*asset.sha256);
  if (!package_ok) return fail(std::string(INVALID_DOWNLOAD_METADATA));
  return {};
}

}  // namespace downloads
