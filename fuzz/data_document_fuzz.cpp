// libFuzzer entry point for the documents of the data folder, each through
// its real loader and its checks (FUZZ_DOCUMENT names one): the input is the
// file as it stands at start-up. A document its loader takes is saved again
// as the launcher saves it; a save that succeeds must give a file the next
// start reads back as the same document (a saved edit never locks the user
// out), and a failed save leaves the file as it was.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "charts/chart_cache_file.hpp"
#include "config/application_config.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_job_validation.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/download_queue_restore.hpp"
#include "launcher_updates/staged_update.hpp"
#include "launcher_updates/update_storage.hpp"
#include "library/library_entries.hpp"
#include "library/library_loading.hpp"
#include "notifications/notifications_loading.hpp"
#include "platform/update_installer.hpp"
#include "preferences/preferences_loading.hpp"
#include "preferences/preferences_saving.hpp"
#include "progress/automatic_progress_loading.hpp"
#include "releases/release_cache.hpp"
#include "scratch_folder.hpp"

namespace {

// Every load and save here that takes a wall-clock time gets this one, so a difference after a
// reload cannot come from the time passed in.
constexpr std::uint64_t NOW = 1'750'000'000'000;
// Must expand to a string literal. It picks the branch in the entry point and also names the
// scratch folder.
constexpr std::string_view DOCUMENT = FUZZ_DOCUMENT;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the comparison in check_saved.
std::string read_back(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A saved document must read back; a refused one must leave the file.
template <class Save, class Reload>
void check_saved(const std::filesystem::path& path, Save save, Reload same_after_reload) {
  // Taken before save() runs, because a save that succeeds replaces these bytes.
  const std::string before = read_back(path);
  // The save runs once, and the reload only after it succeeds. After a refusal the bytes must be
  // unchanged and the temporary file must be gone as well.
  if (save()) {
    if (!same_after_reload()) fuzz::broken_promise();
  } else if (read_back(path) != before ||
             std::filesystem::exists(documents::temporary_path(path))) {
    fuzz::broken_promise();
  }
}

void preferences_document(const std::filesystem::path& path) {
  auto state = preferences::load_preferences_document(path, NOW);
  if (!state) return;
  // The reload is compared with this object, the one handed to the save, not with what
  // state->document holds afterwards.
  auto copy = *state->document;
  check_saved(
      path, [&] { return bool(preferences::save_preferences_document(*state, copy, NOW)); },
      [&] {
        // Loads into a second state from the path alone, so the first state's memory cannot stand
        // in for what reached the disk.
        auto again = preferences::load_preferences_document(path, NOW);
        return again && *again->document == copy;
      });
}

void library_document(const std::filesystem::path& path) {
  auto library = library::load_library_document(path);
  if (!library) return;
  // A copy by value, since the save is also given the library these entries came from.
  const auto entries = *library->entries;
  check_saved(
      path, [&] { return bool(library::save_library_document(*library, entries)); },
      [&] {
        auto again = library::load_library_document(path);
        return again && *again->entries == entries;
      });
}

void download_queue(const std::filesystem::path& path) {
  // Unlike the library, no copy is kept: the queue is saved as it stands, and the reload is
  // compared with its jobs as they are after the save. Both restores use the same validator, so
  // they judge jobs by the same rules.
  auto queue = downloads::restore_download_queue(path, downloads::validate_download_job);
  if (!queue) return;
  check_saved(
      path, [&] { return bool(downloads::save_download_queue(*queue)); },
      [&] {
        auto again = downloads::restore_download_queue(path, downloads::validate_download_job);
        return again && *again->jobs == *queue->jobs;
      });
}

void notifications_document(const std::filesystem::path& path) {
  auto state = notifications::load_notification_history(path, NOW);
  if (!state) return;
  const auto history = *state->history;
  check_saved(
      path, [&] { return bool(notifications::save_notification_history(*state, history, NOW)); },
      [&] {
        auto again = notifications::load_notification_history(path, NOW);
        return again && *again->history == history;
      });
}

void automatic_progress(const std::filesystem::path& path) {
  // A fixed steady-clock reading, the clock's epoch, shared by both loads so that they differ only
  // in the file they read.
  const auto monotonic = std::chrono::steady_clock::time_point{};
  auto state = progress::load_automatic_progress(path, NOW, monotonic);
  if (!state) return;
  const auto journal = *state->journal;
  check_saved(
      path,
      [&] {
        // The journal goes straight to the general document writer under the progress file's size
        // cap. A journal that writes out larger than the cap may be refused, and check_saved then
        // expects the old file intact.
        return bool(
            documents::save_local_document(path, journal, progress::MAX_PROGRESS_FILE_BYTES));
      },
      [&] {
        auto again = progress::load_automatic_progress(path, NOW, monotonic);
        return again && *again->journal == journal;
      });
}

// With no reviewed seed to fill in: what is read is the file alone.
void release_cache(const std::filesystem::path& path) {
  auto cache = releases::load_release_cache(path, "{}");
  // The loader returns a cache, not a result that can fail, so emptiness is the sign to stop. The
  // begin() below also needs at least one entry.
  if (cache.releases->empty()) return;
  // Filed again under its own game id (which the key it was read under
  // need not be).
  const auto release = cache.releases->begin()->second;
  // Copied before the store, which is given the cache itself. If the first entry sits under key
  // "a" but its game_id is "b", the expected map holds that release under both "a" and "b",
  // replacing any earlier "b". If key and id agree, the map is unchanged.
  auto expected = *cache.releases;
  expected.insert_or_assign(release.game_id, release);
  check_saved(
      path, [&] { return bool(releases::store_release_info(cache, release)); },
      [&] { return *releases::load_release_cache(path, "{}").releases == expected; });
}

void chart_cache(const std::filesystem::path& path) {
  // There is no early return here: whatever the loader makes of the input is saved and must load
  // again as an equal value.
  const auto cache = charts::load_chart_cache(path);
  check_saved(
      path,
      [&] {
        return bool(
            documents::save_local_document(path, cache, charts::MAX_CHART_CACHE_FILE_BYTES));
      },
      [&] { return charts::load_chart_cache(path) == cache; });
}

void update_settings(const std::filesystem::path& folder) {
  const launcher_updates::BlockerProbe probe = [] { return launcher_updates::RestartBlockers{}; };
  auto updates = launcher_updates::create_launcher_updates(folder, "0.15.11", probe);
  const bool automatic = launcher_updates::read_update_status(*updates).value().automatic;
  // Saves the same value that was just read, so the setting must survive unchanged. A refused save
  // ends the check without comparing the file.
  if (!launcher_updates::save_launcher_update_options(*updates, automatic)) return;
  // A fresh instance on the same folder, so the flag read below does not come from the memory of
  // the one that saved it.
  auto again = launcher_updates::create_launcher_updates(folder, "0.15.11", probe);
  if (launcher_updates::read_update_status(*again).value().automatic != automatic)
    fuzz::broken_promise();
}

// Gives load_staged_update a fixed executable path, while any attempt to install gets an error and
// changes nothing.
class NoInstaller final : public platform::UpdateInstaller {
 public:
  explicit NoInstaller(std::filesystem::path exe) : exe_(std::move(exe)) {}
  Result<std::filesystem::path> running_executable() override { return exe_; }
  Status install(const std::filesystem::path&, std::string_view,
                 const std::function<void()>&) override {
    return fail("Installing is no part of reading.");
  }

 private:
  std::filesystem::path exe_;
};

// The statics are built on the first call and reused for later inputs. no_assets comes before
// context, which is built from it, and the installer keeps the path made from the first call's
// scratch folder.
void staged_record(const fuzz::ScratchFolder& scratch, const std::filesystem::path& folder) {
  static const assets::AssetTable no_assets{};
  static const config::ApplicationContext context = config::build_application_context(no_assets);
  static NoInstaller installer(scratch / "lanternoak-testers");
  // The result has two layers: a failure, which must carry a reason, and a success that may still
  // hold no offer. The package rule is checked only when an offer is present.
  const auto staged = launcher_updates::load_staged_update(folder, {&context, &installer});
  if (!staged) {
    if (staged.error().empty()) fuzz::broken_promise();
    return;
  }
  // An offer read back from disk is one the package rule allows.
  if (*staged && !launcher_updates::check_update_package((*staged)->update)) fuzz::broken_promise();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch(DOCUMENT);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The choice is made at compile time, so each build exercises one document. A name that matches
  // no branch leaves the input unused.
  if constexpr (DOCUMENT == "preferences") {
    preferences_document(scratch.write("preferences-v1.json", bytes));
  } else if constexpr (DOCUMENT == "library") {
    library_document(scratch.write("library-v1.json", bytes));
  } else if constexpr (DOCUMENT == "download-queue") {
    download_queue(scratch.write("downloads-v1.json", bytes));
  } else if constexpr (DOCUMENT == "notifications") {
    notifications_document(scratch.write("notifications-v1.json", bytes));
  } else if constexpr (DOCUMENT == "automatic-progress") {
    automatic_progress(scratch.write("automatic-progress-v1.json", bytes));
  } else if constexpr (DOCUMENT == "release-cache") {
    release_cache(scratch.write("releases-v1.json", bytes));
  } else if constexpr (DOCUMENT == "chart-cache") {
    chart_cache(scratch.write("public-charts-v1.json", bytes));
  } else if constexpr (DOCUMENT == "update-settings") {
    (void)scratch.write("settings.json", bytes);
    // Takes the folder, not the file's path, so the settings must already be written into it.
    update_settings(scratch.path());
  } else if constexpr (DOCUMENT == "staged-record") {
    (void)scratch.write("staged.json", bytes);
    staged_record(scratch, scratch.path());
  }
  // Refused inputs return 0 too. Broken promises are reported through fuzz::broken_promise, not
  // through this value.
  return 0;
}
