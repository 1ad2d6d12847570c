#include "downloads/download_queue.hpp"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "catalogue/catalogue.hpp"
#include "downloads/download_cache.hpp"
#include "downloads/download_job_validation.hpp"
#include "platform/fs.hpp"
#include "runtime/document_store.hpp"

namespace downloads {
namespace {

bool has_status(const Job& job, JobStatus status) {
  return job.status == job_status_text(status);
}

void set_status(Job& job, JobStatus status) {
  job.status = std::string(job_status_text(status));
}

bool is_removable(const Job& job) {
  return has_status(job, JobStatus::cancelled) || has_status(job, JobStatus::complete);
}

// Saves; on failure the kept list comes back and the store's text is returned.
Status save_or_restore(DownloadQueue& queue, std::vector<Job> kept) {
  auto saved = save_download_queue(queue);
  if (!saved) queue.jobs = std::move(kept);
  return saved;
}

bool is_link(const std::filesystem::path& path) {
  const auto info = platform::local_file_system().entry_info(path);
  return info && info->kind == platform::EntryKind::link;
}

}  // namespace

Job* find_job_by_id(std::vector<Job>& jobs, std::string_view id) {
  auto found = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.id == id; });
  return found == jobs.end() ? nullptr : &*found;
}

const Job* find_job_by_id(const std::vector<Job>& jobs, std::string_view id) {
  return find_job_by_id(const_cast<std::vector<Job>&>(jobs), id);
}

Status save_download_queue(const DownloadQueue& queue) {
  const DownloadQueueDocument document{DOWNLOAD_QUEUE_VERSION, queue.jobs};
  return runtime::save_local_document(queue.path, document);
}

void purge_finished_jobs(std::vector<Job>& jobs) {
  std::erase_if(jobs, is_removable);
}

Result<std::string> enqueue_download(DownloadQueue& queue, releases::ReleaseInfo release,
                                     std::uint64_t asset_id, std::uint64_t now_millis) {
  const bool busy = std::any_of(queue.jobs.begin(), queue.jobs.end(), [&](const Job& j) {
    return j.game_id == release.game_id && !is_finished_status(j.status);
  });
  if (busy) return fail(std::string(GAME_ALREADY_QUEUED));
  const auto asset = std::find_if(release.assets.begin(), release.assets.end(),
                                  [&](const auto& a) { return a.id == asset_id && a.managed; });
  if (asset == release.assets.end()) return fail(std::string(UNSUPPORTED_PACKAGE));
  auto project = TRY(catalogue::find_catalogue_project(release.game_id));

  Job job;
  job.game_id = project.id;
  job.title = project.title;
  job.created_at = now_millis;
  job.id = make_job_id(job.game_id, now_millis);
  job.asset = *asset;
  job.release = std::move(release);
  set_status(job, JobStatus::queued);
  job.total = releases::download_total_bytes(job.asset);
  TRY(validate_download_job(job));

  auto kept = queue.jobs;
  purge_finished_jobs(queue.jobs);
  if (queue.jobs.size() >= MAX_QUEUED_JOBS) return fail(std::string(QUEUE_FULL));
  queue.jobs.push_back(std::move(job));
  const std::string id = queue.jobs.back().id;
  TRY(save_or_restore(queue, std::move(kept)));
  return id;
}

Status control_job(DownloadQueue& queue, std::string_view id, std::string_view action, bool online) {
  Job* job = find_job_by_id(queue.jobs, id);
  if (job == nullptr) return fail(std::string(DOWNLOAD_NOT_FOUND));
  if (action == "pause") {
    if (!is_finished_status(job->status)) {
      set_status(*job, JobStatus::paused);
      job->speed = 0;
    }
  } else if (action == "cancel") {
    if (!has_status(*job, JobStatus::complete)) {
      set_status(*job, JobStatus::cancelled);
      job->speed = 0;
    }
  } else if (action == "resume") {
    if (!online) return fail(std::string(ENABLE_ONLINE_FIRST));
    if (has_status(*job, JobStatus::paused) || has_status(*job, JobStatus::failed)) {
      set_status(*job, JobStatus::queued);
      job->error.clear();
    }
  } else {
    return fail(std::string(UNKNOWN_DOWNLOAD_ACTION));
  }
  return save_download_queue(queue);
}

Result<std::uint64_t> control_all_downloads(DownloadQueue& queue, std::string_view action) {
  const bool pause = action == "pause_all";
  if (!pause && action != "resume_all") return fail(std::string(UNKNOWN_BULK_ACTION));
  auto kept = queue.jobs;
  std::uint64_t changed = 0;
  for (auto& job : queue.jobs) {
    const bool applies = pause ? is_pausable_status(job.status) : has_status(job, JobStatus::paused);
    if (!applies) continue;
    set_status(job, pause ? JobStatus::paused : JobStatus::queued);
    if (pause) job.speed = 0;
    job.error.clear();
    ++changed;
  }
  TRY(save_or_restore(queue, std::move(kept)));
  return changed;
}

Status prioritize_job(DownloadQueue& queue, std::string_view id) {
  const auto found =
      std::find_if(queue.jobs.begin(), queue.jobs.end(), [&](const Job& j) { return j.id == id; });
  if (found == queue.jobs.end()) return fail(std::string(DOWNLOAD_NOT_FOUND));
  if (!is_waiting_status(found->status)) return fail(std::string(ONLY_WAITING_REORDER));
  auto kept = queue.jobs;
  std::rotate(queue.jobs.begin(), found, found + 1);
  return save_or_restore(queue, std::move(kept));
}

Status clear_finished_downloads(DownloadQueue& queue, const std::filesystem::path& data_folder) {
  std::set<std::string> cleared;
  // Nothing is deleted through a linked cache folder: its files are not ours.
  const bool cache_linked = is_link(data_folder / DOWNLOAD_CACHE_FOLDER);
  for (const auto& job : queue.jobs) {
    if (!is_removable(job) || !cleared.insert(job.id).second) continue;
    if (cache_linked) continue;
    for (const auto& path : finished_job_cache_paths(data_folder, job)) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(path, ec) || is_link(path)) continue;
      (void)::unlink(path.c_str());  // a file that cannot go stays; the job still goes
    }
  }
  std::erase_if(queue.jobs, [&](const Job& j) { return cleared.contains(j.id); });
  return save_download_queue(queue);
}

}  // namespace downloads
