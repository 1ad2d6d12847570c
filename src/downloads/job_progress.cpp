/*
 * Applies a running job's reports to the shared Core, or turns a report into an order to stop.
 * update_job_progress takes the lock and delegates to update_job_progress_locked, which weighs the
 * stored status, the settings and the running games before it writes. An accepted report changes
 * memory only, while a pause or a wait for the window also saves the queue.
 */
#include "downloads/job_progress.hpp"

#include "downloads/download_queue.hpp"

namespace downloads {
namespace {

// Fails even after a good save, so callers can return its result directly as their stop.
Status save_and_stop(const DownloadQueue& queue, std::string_view stop) {
  TRY(save_download_queue(queue));
  return fail(std::string(stop));
}

}  // namespace

// The reference points into the Core's preferences, so use it only while the lock is held.
const preferences::Settings& download_settings(const runtime::Core& core) {
  return core.preferences.document->settings;
}

bool game_pause_holds(const runtime::Core& core) {
  return !core.running_games.empty() && download_settings(core).pause_downloads_while_playing;
}

Status update_job_progress(const runtime::SharedStore<runtime::Core>& store, std::string_view job_id,
                           std::uint64_t downloaded, std::uint64_t speed, JobStatus status,
                           std::uint64_t progress, const platform::Clock& clock,
                           const platform::TimeZone& zone) {
  auto guard = TRY(store->lock());
  return update_job_progress_locked(*guard, job_id, downloaded, speed, status, progress, clock,
                                    zone);
}

Status update_job_progress_locked(runtime::Core& core, std::string_view job_id,
                                  std::uint64_t downloaded, std::uint64_t speed, JobStatus status,
                                  std::uint64_t progress, const platform::Clock& clock,
                                  const platform::TimeZone& zone) {
  const auto& settings = download_settings(core);
  // Only the download phase waits for the window; verifying and installing
  // what is already on disk goes on.
  // The local time is looked up only when a window is set: reports come
  // once per 64 KiB and this runs under the lock.
  const bool outside = status == JobStatus::downloading && settings.download_schedule &&
                       !preferences::downloads_allowed_at(settings, platform::local_now(clock, zone));
  const bool game_pause = game_pause_holds(core);

  const Job* found = find_job_by_id(core.downloads.jobs, job_id);
  // This stop and the next return before the job is edited, so nothing is changed or saved.
  if (found == nullptr) return fail(std::string(STOP_REMOVED));
  if (found->status == job_status_text(JobStatus::cancelled))
    return fail(std::string(STOP_CANCELLED));
  Job* job = edit_job_by_id(core.downloads.jobs, job_id);
  // Tested before the window, so a paused job outside its hours stays paused and does not become
  // scheduled.
  if (job->status == job_status_text(JobStatus::paused) || game_pause || settings.offline) {
    job->status = std::string(job_status_text(JobStatus::paused));
    // Only the speed is reset; downloaded and progress keep their last accepted values.
    job->speed = 0;
    // With a game running and offline mode on, the game's text wins; a pause by the user alone
    // leaves no text.
    job->error = game_pause        ? std::string(PAUSED_FOR_GAME)
                 : settings.offline ? std::string(PAUSED_OFFLINE)
                                    : std::string();
    return save_and_stop(core.downloads, STOP_PAUSED);
  }
  if (outside) {
    job->status = std::string(job_status_text(JobStatus::scheduled));
    job->speed = 0;
    job->error = std::string(WAITING_FOR_WINDOW_RUNNING);
    return save_and_stop(core.downloads, STOP_SCHEDULED);
  }
  job->status = std::string(job_status_text(status));
  job->downloaded = downloaded;
  job->speed = speed;
  job->progress = progress;
  job->error.clear();
  return {};
}

}  // namespace downloads
