/*
 * Builds the release map at start-up from two sources, the saved file and a snapshot text, and
 * later updates it one record at a time. Loading needs the file to pass its checks before any of
 * it is used, then fills the gaps. Storing works on a copy of the map, so that the file is written
 * first and memory follows. Both directions use the same byte limit.
 */
#include "releases/release_cache.hpp"

#include "documents/document_store.hpp"
#include "releases/reviewed_release_snapshot.hpp"
#include "runtime/invariant.hpp"

namespace releases {

Result<ReleaseMap> read_reviewed_release_snapshot(std::string_view text) {
  auto map = json::read_text<ReleaseMap>(text);
  if (!map) return fail(std::string(INVALID_REVIEWED_RELEASE_SNAPSHOT) + ": " + map.error());
  return std::move(*map);
}

ReleaseCache load_release_cache(const std::filesystem::path& path, std::string_view snapshot,
                                const platform::FileSystem& fs) {
  ReleaseMap releases;
  // Any failure of the file (missing, too large, damaged) is dropped: the
  // cache falls back to the snapshot, which is always usable.
  if (auto document = documents::load_local_document<ReleaseCacheDocument>(
          path, MAX_RELEASE_CACHE_FILE_BYTES, fs);
      document && document->version == 1 && document->releases.size() <= MAX_RELEASE_CACHE_ENTRIES)
    releases = std::move(document->releases);

  auto seed = read_reviewed_release_snapshot(snapshot);
  if (!seed) runtime::fatal(seed.error());
  // try_emplace leaves an id that is already present alone. With the file holding A and the
  // snapshot A and B, the file's A stays and B is added.
  for (auto& [id, release] : *seed) releases.try_emplace(id, std::move(release));
  return ReleaseCache{path, std::move(releases)};
}

ReleaseCache load_release_cache(const std::filesystem::path& path, const platform::FileSystem& fs) {
  return load_release_cache(path, REVIEWED_RELEASE_SNAPSHOT, fs);
}

Status store_release_info(ReleaseCache& cache, catalogue::ReleaseInfo release,
                          platform::FileSystem& fs) {
  ReleaseCacheDocument document{1, cache.releases};
  // The key is copied first, so it does not refer into `release`, which the next line moves from.
  const std::string id = release.game_id;
  document.releases.insert_or_assign(id, std::move(release));
  auto room = cache.releases.reserve();
  TRY(documents::save_local_document(cache.path, document, MAX_RELEASE_CACHE_FILE_BYTES, fs));
  cache.releases.commit(std::move(room), std::move(document.releases));
  return {};
}

}  // namespace releases
