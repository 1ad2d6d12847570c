#pragma once
// Which library games have an update waiting in the release cache.
#include <cstdint>
#include <optional>
#include <string>

#include "library/library_document.hpp"
#include "releases/release_cache.hpp"

namespace downloads {

struct UpdateCandidate {
  std::string game_id;
  catalogue::ReleaseInfo release;  // a copy of the cached release
  std::uint64_t asset_id = 0;     // its first managed asset
};

// Present when the cache holds a release for the entry's game that
// release_has_update says is new for the entry and that has a managed asset.
std::optional<UpdateCandidate> find_update_candidate(const releases::ReleaseCache& cache,
                                                     const library::Entry& entry);

}  // namespace downloads
