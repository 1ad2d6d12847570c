/*
 * Loads the stored queue and settles each job in memory so that none claims to be running; nothing
 * is written back, so the file keeps its old statuses until a later save.
 */
#include "downloads/download_queue_restore.hpp"

#include "core/download_status.hpp"
#include "documents/document_presence.hpp"
#include "documents/document_store.hpp"

namespace downloads {

Result<DownloadQueue> restore_download_queue(
    std::filesystem::path path, const std::function<Status(const Job&)>& validate_job) {
  if (documents::document_absent(path)) return DownloadQueue{std::move(path), {}};
  auto document =
      TRY(documents::load_local_document<DownloadQueueDocument>(path, MAX_DOWNLOADS_FILE_BYTES));
  TRY(check_download_queue_document(document));
  for (auto& job : document.jobs) {
    // Job ids name files in the download cache: a crafted id must never
    // reach a path.
    TRY(check_job_id(job));
    job.speed = 0;
    if (auto valid = validate_job(job); !valid) {
      // A paused job counts as unfinished too, so it also turns failed when its check fails.
      if (!core::is_finished_download(job.status)) {
        job.status = std::string(job_status_text(JobStatus::failed));
        job.error = std::move(valid.error());
      }
      continue;
    }
    // A job already paused is not pausable, so it keeps the text it was stored with.
    if (is_pausable_status(job.status)) {
      job.status = std::string(job_status_text(JobStatus::paused));
      job.error = std::string(PAUSED_WHEN_CLOSED);
    }
  }
  return DownloadQueue{std::move(path), std::move(document.jobs)};
}

}  // namespace downloads
