/*
 * Changes the download queue in memory and writes the whole list to its document after each
 * accepted command. Enqueuing, bulk control and reordering first keep the shared list, then edit a
 * copy, and put the kept list back when the save fails. Jobs are found by id and carry their
 * status as text. The functions take no lock themselves, so the caller must hold the one that
 * guards the queue.
 */
#include "downloads/download_queue.hpp"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "catalogue/catalogue.hpp"
#include "core/download_status.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_cache.hpp"
#include "downloads/download_job_validation.hpp"
#include "downloads/download_queue_document.hpp"
#include "platform/fs.hpp"
#include "runtime/invariant.hpp"

namespace downloads {
namespace {

bool has_status(const Job& job, JobStatus status) {
  return job.status == job_status_text(status);
}

void set_status(Job& job, JobStatus status) {
  job.status = std::string(job_status_text(status));
}

// A failed job is not removable, because control_job can still resume it.
bool is_removable(const Job& job) {
  return has_status(job, JobStatus::cancelled) || has_status(job, JobStatus::complete);
}

// Saves; on failure the kept list comes back and the store's text is returned.
Status save_or_restore(DownloadQueue& queue, std::vector<Job> kept) {
  auto saved = save_download_queue(queue);
  if (!saved) queue.jobs = std::move(kept);
  return saved;
}

// Looks at the entry itself, not at what it leads to; an entry that cannot be read counts as no
// link.
bool is_link(const std::filesystem::path& path) {
  const auto info = platform::local_file_system().entry_info(path);
  return info && info->kind == platform::EntryKind::link;
}

}  // namespace

// The pointer leads into the list and holds only until the list is changed; an unknown id gives
// null.
const Job* find_job_by_id(const std::vector<Job>& jobs, std::string_view id) {
  auto found = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.id == id; });
  return found == jobs.end() ? nullptr : &*found;
}

Job* edit_job_by_id(runtime::Shared<std::vector<Job>>& jobs, std::string_view id) {
  const Job* found = find_job_by_id(jobs, id);
  if (found == nullptr) return nullptr;
  // The position is taken before edit(), which may copy a shared list and so leave `found`
  // pointing into the old one. An unknown id returns earlier and causes no copy.
  const auto index = static_cast<std::size_t>(found - jobs->data());
  return &jobs.edit()[index];
}

Status save_download_queue(const DownloadQueue& queue) {
  const DownloadQueueDocument document{DOWNLOAD_QUEUE_VERSION, queue.jobs};
  TRY(documents::save_local_document(queue.path, document, MAX_DOWNLOADS_FILE_BYTES));
  // Reached only after the document is on disk; a failed save returns above without the commit.
  queue.jobs.commit();
  return {};
}

void purge_finished_jobs(std::vector<Job>& jobs) {
  std::erase_if(jobs, is_removable);
}

Result<std::string> enqueue_download(DownloadQueue& queue, catalogue::ReleaseInfo release,
                                     std::uint64_t asset_id, std::uint64_t now_millis) {
  // One unfinished job per game: a second would write the same game's files.
  const bool busy = std::any_of(queue.jobs.begin(), queue.jobs.end(), [&](const Job& j) {
    return j.game_id == release.game_id && !core::is_finished_download(j.status);
  });
  if (busy) return fail(std::string(GAME_ALREADY_QUEUED));
  // The id alone is not enough; an asset that is not managed is refused as unsupported.
  const auto asset = std::find_if(release.assets.begin(), release.assets.end(),
                                  [&](const auto& a) { return a.id == asset_id && a.managed; });
  if (asset == release.assets.end()) return fail(std::string(UNSUPPORTED_PACKAGE));
  auto project = TRY(catalogue::find_catalogue_project(release.game_id));

  Job job;
  job.game_id = project.id;
  job.title = project.title;
  job.created_at = now_millis;
  job.id = make_job_id(job.game_id, now_millis);
  // The asset is copied before the release is moved, since the iterator points into the release's
  // own list.
  job.asset = *asset;
  job.release = std::move(release);
  set_status(job, JobStatus::queued);
  job.total = catalogue::download_total_bytes(job.asset);
  // Validation comes before the first edit, so a refused job leaves the queue untouched.
  TRY(validate_download_job(job));

  auto kept = queue.jobs;  // shares the list; the edit below copies it
  auto& jobs = queue.jobs.edit();
  // Cancelled and complete jobs go before the size is checked, so they take up no place under the
  // cap; failed and paused ones still count.
  purge_finished_jobs(jobs);
  if (jobs.size() >= MAX_QUEUED_JOBS) return fail(std::string(QUEUE_FULL));
  jobs.push_back(std::move(job));
  // The local job has been moved from, so its id is read back from the list.
  const std::string id = queue.jobs.back().id;
  TRY(save_or_restore(queue, std::move(kept)));
  return id;
}

Status control_job(DownloadQueue& queue, std::string_view id, std::string_view action,
                   bool online) {
  const Job* found = find_job_by_id(queue.jobs, id);
  if (found == nullptr) return fail(std::string(DOWNLOAD_NOT_FOUND));
  const bool pause = action == "pause", cancel = action == "cancel";
  if (!pause && !cancel && action != "resume") return fail(std::string(UNKNOWN_DOWNLOAD_ACTION));
  // At this point the action can only be a resume, the one action that needs the network.
  if (!pause && !cancel && !online) return fail(std::string(ENABLE_ONLINE_FIRST));
  // Pause takes any unfinished job, cancel anything not complete, and resume only a paused or
  // failed job. An action that does not fit, such as resuming a complete job, changes nothing; the
  // list is still saved, and that save decides the result.
  const bool applies =
      pause    ? !core::is_finished_download(found->status)
      : cancel ? !has_status(*found, JobStatus::complete)
               : has_status(*found, JobStatus::paused) || has_status(*found, JobStatus::failed);
  if (applies) {
    Job* edited = edit_job_by_id(queue.jobs, id);
    runtime::verify(edited != nullptr, "a job found above is gone");
    Job& job = *edited;
    if (pause || cancel) {
      set_status(job, pause ? JobStatus::paused : JobStatus::cancelled);
      job.speed = 0;
      // A cancelled job says only that it was cancelled: the reason of the
      // state it left (a waiting window, a failure) no longer holds.
      if (cancel) job.error.clear();
    } else {
      set_status(job, JobStatus::queued);
      job.error.clear();
    }
  }
  return save_download_queue(queue);
}

// Returns how many jobs changed. Unlike a single resume, "resume_all" leaves failed jobs alone and
// takes only paused ones. The online check is left to the caller.
Result<std::uint64_t> control_all_downloads(DownloadQueue& queue, std::string_view action) {
  const bool pause = action == "pause_all";
  if (!pause && action != "resume_all") return fail(std::string(UNKNOWN_BULK_ACTION));
  const auto applies = [&](const Job& job) {
    return pause ? is_pausable_status(job.status) : has_status(job, JobStatus::paused);
  };
  auto kept = queue.jobs;
  std::uint64_t changed = 0;
  // Asking first avoids copying the shared list when no job would change.
  if (std::ranges::any_of(queue.jobs, applies)) {
    for (auto& job : queue.jobs.edit()) {
      if (!applies(job)) continue;
      set_status(job, pause ? JobStatus::paused : JobStatus::queued);
      if (pause) job.speed = 0;
      job.error.clear();
      ++changed;
    }
  }
  TRY(save_or_restore(queue, std::move(kept)));
  return changed;
}

Status prioritize_job(DownloadQueue& queue, std::string_view id) {
  const auto found =
      std::find_if(queue.jobs.begin(), queue.jobs.end(), [&](const Job& j) { return j.id == id; });
  if (found == queue.jobs.end()) return fail(std::string(DOWNLOAD_NOT_FOUND));
  if (!is_waiting_status(found->status)) return fail(std::string(ONLY_WAITING_REORDER));
  const auto index = found - queue.jobs.begin();
  auto kept = queue.jobs;
  auto& jobs = queue.jobs.edit();
  // Moves the job to the front and shifts those before it back by one, keeping their order: with
  // index 2, A B C becomes C A B.
  std::rotate(jobs.begin(), jobs.begin() + index, jobs.begin() + index + 1);
  return save_or_restore(queue, std::move(kept));
}

Status clear_finished_downloads(DownloadQueue& queue, const std::filesystem::path& data_folder) {
  std::set<std::string> cleared;
  // Nothing is deleted through a linked cache folder: its files are not ours.
  const bool cache_linked = is_link(data_folder / DOWNLOAD_CACHE_FOLDER);
  for (const auto& job : queue.jobs) {
    // The set does two things: it skips an id already handled, and it records which jobs to erase
    // after the loop, as the list must not change while it is walked.
    if (!is_removable(job) || !cleared.insert(job.id).second) continue;
    // The job was recorded above, so it still leaves the list; only its files stay.
    if (cache_linked) continue;
    for (const auto& path : finished_job_cache_paths(data_folder, job)) {
      std::error_code ec;
      // is_regular_file follows links, so a link to a regular file passes it; the second test
      // keeps such an entry from being deleted.
      if (!std::filesystem::is_regular_file(path, ec) || is_link(path)) continue;
      (void)::unlink(path.c_str());  // a file that cannot go stays; the job still goes
    }
  }
  // With nothing to clear, edit() is not called and the shared list is not copied.
  if (!cleared.empty())
    std::erase_if(queue.jobs.edit(), [&](const Job& j) { return cleared.contains(j.id); });
  return save_download_queue(queue);
}

}  // namespace downloads
