/*
 * Turns the data folder into a ready Core, or into the error that stops start-up. `open_core`
 * wraps `load_core_documents` with the work that must surround it: the first-start check and the
 * sweep go before, the sweep's warning and the first save after. Each loader's result stays in a
 * local until all have succeeded, so a half-filled Core never exists. Both functions take clock,
 * registry and file system through the small fallback helpers, so one set of options governs the
 * whole start.
 */
#include "app/load_core_documents.hpp"

#include <system_error>
#include <vector>

#include "catalogue/registry_validation.hpp"
#include "core/load_steps.hpp"
#include "documents/document_store.hpp"
#include "documents/unix_millis.hpp"
#include "downloads/download_job_validation.hpp"
#include "downloads/download_queue_restore.hpp"
#include "library/library_loading.hpp"
#include "notifications/notifications_loading.hpp"
#include "platform/fs.hpp"
#include "preferences/preferences_saving.hpp"
#include "progress/automatic_progress_loading.hpp"
#include "releases/release_cache.hpp"
#include "runtime/free_heap.hpp"

namespace app {

namespace {

// Hands out a reference to the caller's clock, not a copy, so a clock given in the options must
// live until loading returns.
const platform::Clock& clock_of(const CoreLoadOptions& options) {
  return options.clock != nullptr ? *options.clock : platform::system_clock();
}

const json::Value& registry_of(const CoreLoadOptions& options) {
  return options.achievement_registry != nullptr ? *options.achievement_registry
                                                 : progress::bundled_achievement_registry();
}

// The options are const here, but that covers only the pointer: the file system behind it can
// still be changed, which creating folders needs.
platform::FileSystem& files_of(const CoreLoadOptions& options) {
  return options.files != nullptr ? *options.files : platform::local_file_system();
}

// The documents whose temporary names the start-up sweep clears.
std::vector<std::filesystem::path> documents_in(const std::filesystem::path& folder) {
  // Only joins names; none of the files has to exist. `CHARTS_FILE` is swept too, though
  // `load_core_documents` calls no loader for it.
  return {folder / core::NOTIFICATIONS_FILE, folder / core::AUTOMATIC_PROGRESS_FILE,
          folder / core::LIBRARY_FILE,       folder / core::PREFERENCES_FILE,
          folder / core::RELEASES_FILE,      folder / core::DOWNLOADS_FILE,
          folder / core::CHARTS_FILE};
}

// On a first start: the fresh preferences with offline mode off. A save
// that fails on what stays at its temporary name says where that is, as
// every save does.
Status save_first_preferences(runtime::Core& core, const CoreLoadOptions& options) {
  // Edits a copy, so the Core's own document is still the loaded one when the save receives both.
  preferences::PreferencesDocument fresh = core.preferences.document;
  fresh.settings.offline = false;
  return preferences::save_preferences_document(core.preferences, std::move(fresh),
                                                documents::now_unix_millis(clock_of(options)),
                                                registry_of(options));
}

}  // namespace

Result<runtime::Core> load_core_documents(std::filesystem::path data_folder,
                                          const CoreLoadOptions& options) {
  const platform::Clock& clock = clock_of(options);
  const json::Value& registry = registry_of(options);

  // Comes before the folder is created, so a registry that does not validate fails without this
  // function touching the disk.
  TRY(catalogue::validate_installer_registry());
  if (!files_of(options).create_folders(data_folder))
    return fail(std::string(COULD_NOT_CREATE_STORAGE));

  // One reading of the time serves the loaders that need it, so they agree on what "now" is.
  const auto now = documents::now_unix_millis(clock);

  auto notifications_path = data_folder / core::NOTIFICATIONS_FILE;
  auto loaded_notifications = notifications::load_notification_history(notifications_path, now);
  // The one loader that reports failure without ending start-up: its error goes into the fallback
  // history instead of through `TRY`.
  notifications::NotificationState notifications =
      loaded_notifications ? std::move(*loaded_notifications)
                           : notifications::fallback_notification_history(
                                 notifications_path, loaded_notifications.error());

  auto automatic_progress = TRY(progress::load_automatic_progress(
      data_folder / core::AUTOMATIC_PROGRESS_FILE, now, clock.monotonic_now(), registry));

  auto library = TRY(library::load_library_document(data_folder / core::LIBRARY_FILE));

  auto preferences = TRY(
      preferences::load_preferences_document(data_folder / core::PREFERENCES_FILE, now, registry));

  // No `TRY` here: the loader returns the cache itself, not a `Result`.
  releases::ReleaseCache releases = releases::load_release_cache(data_folder / core::RELEASES_FILE);

  auto downloads = TRY(downloads::restore_download_queue(
      data_folder / core::DOWNLOADS_FILE,
      options.validate_job
          ? options.validate_job
          : std::function<Status(const downloads::Job&)>(downloads::validate_download_job)));

  // The locals are moved from here on, `data_folder` included, so every path has to be built above
  // this point.
  runtime::Core core{
      .notifications = std::move(notifications),
      .automatic_progress = std::move(automatic_progress),
      .data_folder = std::move(data_folder),
      .library = std::move(library),
      .preferences = std::move(preferences),
      .releases = std::move(releases),
      .downloads = std::move(downloads),
      .warning = {},
      .community_session = std::nullopt,
      .running_games = {},
      .running_preparations = {},
      .finished_preparations = {},
      .file_work = {},
      .removals = {},
      .notices_derived_from_version = std::nullopt,
  };
  // Copied before the load steps run, so the history's warning is already in place when they see
  // the Core.
  if (const auto& warning = core.notifications.warning.get()) core.warning = *warning;

  // Reads the clock again, since loading may have taken a while since `now`.
  core::run_load_steps(core, documents::now_unix_millis(clock));
  // The documents' texts and what parsing them left are gone now.
  runtime::give_back_free_heap();
  return core;
}

Result<runtime::Core> open_core(std::filesystem::path data_folder, const CoreLoadOptions& options) {
  std::error_code ec;
  // Has to be noted before anything can write the preferences; the `ec` overload reports a failed
  // lookup without throwing.
  const bool first_start = !std::filesystem::exists(data_folder / core::PREFERENCES_FILE, ec);
  // Uses `data_folder` before the next call moves it away. The result waits until a Core exists to
  // carry the warning.
  const auto swept =
      documents::remove_leftover_temporary_files(documents_in(data_folder), files_of(options));
  auto core = TRY(load_core_documents(std::move(data_folder), options));
  // Replaces a warning the notification history may have left in `core.warning`.
  if (!swept.in_the_way.empty()) core.warning = documents::in_the_way_warning(swept.in_the_way);
  if (first_start) TRY(save_first_preferences(core, options));
  return core;
}

}  // namespace app
