#include "app/load_core_documents.hpp"

#include <system_error>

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

namespace runtime {

namespace {

const platform::Clock& clock_of(const CoreLoadOptions& options) {
  return options.clock != nullptr ? *options.clock : platform::system_clock();
}

const json::Value& registry_of(const CoreLoadOptions& options) {
  return options.achievement_registry != nullptr ? *options.achievement_registry
                                                 : progress::bundled_achievement_registry();
}

}  // namespace

Result<Core> load_core_documents(std::filesystem::path data_folder,
                                 const CoreLoadOptions& options) {
  const platform::Clock& clock = clock_of(options);
  const json::Value& registry = registry_of(options);

  TRY(catalogue::validate_installer_registry());
  if (!platform::local_file_system().create_folders(data_folder))
    return fail(std::string(COULD_NOT_CREATE_STORAGE));

  const auto now = runtime::now_unix_millis(clock);

  auto notifications_path = data_folder / NOTIFICATIONS_FILE;
  auto loaded_notifications = library::load_notification_history(notifications_path, now);
  library::NotificationState notifications =
      loaded_notifications ? std::move(*loaded_notifications)
                           : library::fallback_notification_history(notifications_path,
                                                                    loaded_notifications.error());

  auto automatic_progress = TRY(progress::load_automatic_progress(
      data_folder / AUTOMATIC_PROGRESS_FILE, now, clock.monotonic_now(), registry));

  auto library = TRY(library::load_library_document(data_folder / LIBRARY_FILE));

  auto preferences =
      TRY(preferences::load_preferences_document(data_folder / PREFERENCES_FILE, now, registry));

  releases::ReleaseCache releases = releases::load_release_cache(data_folder / RELEASES_FILE);

  auto downloads = TRY(downloads::restore_download_queue(
      data_folder / DOWNLOADS_FILE,
      options.validate_job
          ? options.validate_job
          : std::function<Status(const downloads::Job&)>(downloads::validate_download_job)));

  Core core{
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
      .notices_derived_from = std::nullopt,
  };
  if (core.notifications.warning) core.warning = *core.notifications.warning;

  run_load_steps(core, runtime::now_unix_millis(clock));
  // The documents' texts and what parsing them left are gone now.
  give_back_free_heap();
  return core;
}

Result<Core> open_core(std::filesystem::path data_folder, const CoreLoadOptions& options) {
  std::error_code ec;
  const bool first_start = !std::filesystem::exists(data_folder / PREFERENCES_FILE, ec);
  auto core = load_core_documents(std::move(data_folder), options);
  if (!core) return core;
  const std::filesystem::path& folder = core->data_folder;
  (void)remove_leftover_temporary_files({folder / NOTIFICATIONS_FILE,
                                         folder / AUTOMATIC_PROGRESS_FILE, folder / LIBRARY_FILE,
                                         folder / PREFERENCES_FILE, folder / RELEASES_FILE,
                                         folder / DOWNLOADS_FILE, folder / CHARTS_FILE});
  if (!first_start) return core;
  preferences::PreferencesDocument fresh = core->preferences.document;
  fresh.settings.offline = false;
  TRY(preferences::save_preferences_document(core->preferences, std::move(fresh),
                                             runtime::now_unix_millis(clock_of(options)),
                                             registry_of(options)));
  return core;
}

}  // namespace runtime
