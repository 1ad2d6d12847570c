/*
 * Builds a data folder of synthetic documents in memory and writes each one through the document
 * store under its own size limit. Small helpers turn a loop index into ids, digests and releases,
 * so the same count gives the same library, preferences and cache, and a game's id agrees across
 * those three. Notifications, library, preferences and cached releases are made up, while the
 * download jobs come from releases loaded through the program's own start-up path. The documents
 * are saved one after another, so a failure throws and leaves the files already written in place.
 */
#include "full_data_folder.hpp"

#include <stdexcept>
#include <string>

#include "app/load_core_documents.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_queue_document.hpp"
#include "library/library_document.hpp"
#include "notifications/notification_history.hpp"
#include "notifications/notifications_loading.hpp"
#include "preferences/preferences_document.hpp"
#include "releases/release_cache.hpp"

namespace bench {

namespace {

// Starting at 1000 keeps every id four digits wide for the counts used here, so sorting as text
// matches the order of the index: 7 gives "game-1007", 999 gives "game-1999".
std::string id_of(const char* prefix, int i) {
  return prefix + std::to_string(1000 + i);
}

// Decimal digits are valid hex digits, and the padding is a letter, so different indexes never
// give the same digest: 42 becomes 62 times "a" followed by "42", 64 characters in all.
std::string hex_of(int i) {
  std::string digits = std::to_string(i);
  return std::string(64 - digits.size(), 'a') + digits;
}

// Turns the store's returned error into an exception, so that building stops at the first document
// that can't be saved.
template <class T>
void save(const std::filesystem::path& path, const T& document, std::uint64_t limit) {
  if (auto saved = documents::save_local_document(path, document, limit); !saved)
    throw std::runtime_error(saved.error());
}

catalogue::ReleaseInfo release_for(const std::string& game_id, int i) {
  catalogue::ReleaseInfo release;
  release.game_id = game_id;
  release.release_id = 100000 + i;
  release.tag = "v1." + std::to_string(i);
  release.name = "Release " + std::to_string(i);
  release.body = std::string(2000, 'n');
  release.url = "https://github.com/owner/repo/releases/tag/" + release.tag;
  release.published_at = "2025-06-01T00:00:00Z";
  release.checked_at = 1'740'000'000'000;
  for (int a = 0; a < 6; ++a) {
    catalogue::ReleaseAsset asset;
    // Ten numbers are set aside per release and six used, so asset ids don't collide: release 3
    // has 500030 to 500035.
    asset.id = 500000 + i * 10 + a;
    asset.name = "game-windows-x64-" + std::to_string(a) + ".zip";
    asset.size = 50'000'000;
    asset.url = "https://github.com/owner/repo/releases/download/" + release.tag + "/" + asset.name;
    asset.sha256 = hex_of(i * 10 + a);
    asset.managed = a == 0;
    asset.integrity_source = "github";
    release.assets.push_back(asset);
  }
  return release;
}

}  // namespace

void build_full_folder(const std::filesystem::path& folder, int games) {
  std::filesystem::create_directories(folder);

  notifications::NotificationHistory history;
  history.initialized = true;
  for (int i = 0; i < 4000; ++i) history.seen.push_back(hex_of(i));
  // These ids are the first 200 of the seen ids above, so every notice also counts as seen.
  for (int i = 0; i < 200; ++i)
    history.items.push_back({hex_of(i), "downloads", "openmw", "OpenMW installed",
                             std::string(300, 'm'), 1'740'000'000'000ull - i, 0});
  save(folder / "notifications-v1.json", history, notifications::MAX_NOTIFICATIONS_FILE_BYTES);

  library::LibraryDocument library;
  for (int i = 0; i < games; ++i) {
    library::Entry entry;
    entry.game_id = id_of("game-", i);
    entry.title = "Game " + std::to_string(i);
    entry.executable = "/games/" + entry.game_id + "/bin/game.exe";
    entry.sha256 = hex_of(i);
    entry.added_at = 1'700'000'000'000;
    entry.arguments = {"--fullscreen", "--data", "/games/data"};
    entry.version_label = "v1." + std::to_string(i);
    library::ManagedInstallation managed;
    managed.current.root = "/library/" + entry.game_id + "/v1";
    managed.current.executable = managed.current.root / "game.exe";
    managed.current.version = "v1";
    managed.current.release_id = 1;
    managed.current.asset_id = 2;
    managed.current.digest = hex_of(i);
    for (int f = 0; f < 20; ++f)
      managed.current.files.push_back({"data/file-" + std::to_string(f) + ".pak", hex_of(f), 1000});
    // Copied only once the current version has its files, so each entry carries three lists of 20.
    managed.previous = {managed.current, managed.current};
    entry.managed = managed;
    library.entries[entry.game_id] = entry;
  }
  save(folder / "library-v1.json", library, library::MAX_LIBRARY_FILE_BYTES);

  preferences::PreferencesDocument prefs = preferences::default_preferences_document();
  for (int c = 0; c < 40; ++c)
    prefs.collections.push_back(
        {id_of("collection-", c), "Shelf " + std::to_string(c), "mint", {}});
  // The first half of these ids are the library's games; the rest have preferences and activity
  // but no library entry.
  for (int i = 0; i < 2 * games; ++i) {
    preferences::GamePreferences game;
    game.favorite = i % 3 == 0;
    game.wishlist = i % 5 == 0;
    game.followed = i % 7 == 0;
    game.collections = {prefs.collections[i % 40].id};
    game.notes = std::string(400, 'x');
    game.tags = {"co-op", "speedrun", "retro"};
    // The same release id, asset id and digest as the managed installation of the library entry
    // with this index.
    game.seen_release = "1:2:" + hex_of(i);
    prefs.games[id_of("game-", i)] = game;
    preferences::Activity activity;
    activity.total_seconds = 36000;
    activity.launches = 30;
    activity.last_played = 1'740'000'000'000;
    for (int s = 0; s < 30; ++s)
      activity.sessions.push_back({1'739'000'000'000ull + s, 1'739'000'100'000ull + s, 100, 0});
    prefs.activity[id_of("game-", i)] = activity;
    // Keeps the order list in step with the flags: 1,000 games give 200 wishlisted ids.
    if (game.wishlist) prefs.wishlist_order.push_back(id_of("game-", i));
  }
  save(folder / "preferences-v1.json", prefs, preferences::MAX_PREFERENCES_FILE_BYTES);

  releases::ReleaseCacheDocument cache;
  // Whole division: 500 games give 100 releases, fewer than 5 give none.
  for (int i = 0; i < games / 5; ++i)
    cache.releases[id_of("game-", i)] = release_for(id_of("game-", i), i);
  save(folder / "releases-v1.json", cache, releases::MAX_RELEASE_CACHE_FILE_BYTES);

  // Jobs that pass the real job check: built from the reviewed releases the
  // program starts with.
  auto seeded = app::load_core_documents(folder.parent_path() / "seed-only");
  if (!seeded) throw std::runtime_error(seeded.error());
  downloads::DownloadQueueDocument queue;
  std::vector<catalogue::ReleaseInfo> managed;
  for (const auto& [game_id, release] : seeded->releases.releases)
    if (catalogue::find_managed_asset(release) != nullptr) managed.push_back(release);
  // The loop below takes an index modulo this list's size, which must not be zero.
  if (managed.empty()) throw std::runtime_error("no reviewed release with a managed asset");
  for (int i = 0; i < 100; ++i) {
    const auto& release = managed[i % managed.size()];
    // Dereferenced unchecked, because only releases with a managed asset were kept above.
    const auto& asset = *catalogue::find_managed_asset(release);
    downloads::Job job;
    // A different time for each job keeps the ids apart when the few releases repeat, since the id
    // is made from game and time.
    job.created_at = 1'700'000'000'000ull + i;
    job.game_id = release.game_id;
    job.id = downloads::make_job_id(job.game_id, job.created_at);
    job.title = release.game_id;
    job.release = release;
    job.asset = asset;
    job.status = i % 2 ? "complete" : "failed";
    job.total = catalogue::download_total_bytes(asset);
    job.error = i % 2 ? "" : "Network lost.";
    queue.jobs.push_back(job);
  }
  save(folder / "downloads-v1.json", queue, downloads::MAX_DOWNLOADS_FILE_BYTES);
}

}  // namespace bench
