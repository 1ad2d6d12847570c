/*
 * Queues a fresh download of the package an installed game was made from. The game must be idle,
 * online features enabled and the entry managed before the package size is looked up. A release
 * holding a single asset is then built from the installed version's record and handed to the
 * download queue. A refusal at any of these steps comes before the queue is touched.
 */
#include "installation/repair.hpp"

#include "core/busy_guard.hpp"
#include "documents/unix_millis.hpp"
#include "downloads/download_queue.hpp"
#include "installation/installed_files.hpp"
#include "library/library_entries.hpp"

namespace installation {
namespace {

// The recorded package size, or for older manifests the size of the same
// asset in the cached release.
Result<std::uint64_t> package_size(const runtime::Core& core, std::string_view game_id,
                                   const library::InstalledVersion& recorded) {
  // Zero means the record carries no size.
  if (recorded.archive_bytes != 0) return recorded.archive_bytes;
  const auto cached = core.releases.releases.find(std::string(game_id));
  if (cached != core.releases.releases.end()) {
    // The cached release may be a different one, so the asset is matched by the recorded id, URL
    // and digest; a size of zero there counts as unknown too.
    const auto* asset = find_recorded_asset(cached->second.assets, recorded.asset_id,
                                            recorded.asset_url, recorded.digest);
    if (asset && asset->size != 0) return asset->size;
  }
  return fail(std::string(REPAIR_PREDATES_MANIFEST));
}

// The digest and integrity source come from the record, not the release cache; only the size may
// have come from there.
catalogue::ReleaseInfo repair_release(std::string_view game_id,
                                      const library::InstalledVersion& recorded,
                                      std::uint64_t package_bytes, std::uint64_t now_millis) {
  catalogue::ReleaseInfo release;
  release.game_id = std::string(game_id);
  release.release_id = recorded.release_id;
  release.tag = recorded.version;
  release.name = "Repair recorded engine";
  release.url = recorded.release_url;
  release.checked_at = now_millis;
  catalogue::ReleaseAsset asset;
  asset.id = recorded.asset_id;
  asset.name = recorded.asset_name;
  asset.size = package_bytes;
  asset.url = recorded.asset_url;
  asset.sha256 = recorded.digest;
  asset.managed = true;
  asset.integrity_source = recorded.integrity_source;
  asset.dependency = recorded.dependency;
  release.assets.push_back(std::move(asset));
  return release;
}

}  // namespace

Result<std::string> repair_installation(runtime::Core& core, std::string_view game_id,
                                        const platform::Clock& clock) {
  TRY(core::ensure_game_idle(core, game_id));
  if (core.preferences.document->settings.offline) return fail(std::string(REPAIR_NEEDS_ONLINE));
  const library::Entry* entry = library::find_library_entry(core.library, game_id);
  if (!entry || !entry->managed) return fail(std::string(REPAIR_UNMANAGED));
  const library::InstalledVersion recorded = entry->managed->current;
  const std::uint64_t bytes = TRY(package_size(core, game_id, recorded));
  const std::uint64_t now = documents::now_unix_millis(clock);
  // The id picks the release's only asset, and one time stamp serves both the release's check time
  // and the enqueue.
  return downloads::enqueue_download(core.downloads, repair_release(game_id, recorded, bytes, now),
                                     recorded.asset_id, now);
}

}  // namespace installation
