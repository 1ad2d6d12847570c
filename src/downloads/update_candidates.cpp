/*
 * Narrows a library entry to an update through successive lookups, where the first that finds
 * nothing ends the search.
 */
#include "downloads/update_candidates.hpp"

#include "releases/release_validation.hpp"

namespace downloads {

std::optional<UpdateCandidate> find_update_candidate(const releases::ReleaseCache& cache,
                                                     const library::Entry& entry) {
  const auto cached = cache.releases.find(entry.game_id);
  if (cached == cache.releases.end()) return std::nullopt;
  const catalogue::ReleaseInfo& release = cached->second;
  if (!releases::release_has_update(entry, release)) return std::nullopt;
  const catalogue::ReleaseAsset* asset = catalogue::find_managed_asset(release);
  if (asset == nullptr) return std::nullopt;
  // Holding a copied release and a plain id, the candidate stays usable after the cache changes.
  return UpdateCandidate{entry.game_id, release, asset->id};
}

}  // namespace downloads
