#include "downloads/download_scheduler.hpp"

#include <algorithm>
#include <optional>
#include <thread>

#include "commands/startup_steps.hpp"
#include "core/download_status.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/download_queue_restore.hpp"
#include "downloads/job_progress.hpp"
#include "downloads/registration.hpp"
#include "preferences/settings.hpp"
#include "runtime/idle_wait.hpp"

namespace downloads {
namespace {

void set_status(Job& job, JobStatus status) {
  job.status = std::string(job_status_text(status));
}

bool has_status(const Job& job, JobStatus status) {
  return job.status == job_status_text(status);
}

// After the worker ended with a text: a job the user or the worker's own
// report already paused, scheduled or cancelled keeps its status and text;
// any other becomes failed with the text.
void record_outcome(runtime::Core& core, const std::string& job_id, std::string text) {
  Job* job = edit_job_by_id(core.downloads.jobs, job_id);
  if (job == nullptr) return;
  const bool stopped = has_status(*job, JobStatus::scheduled) ||
                       has_status(*job, JobStatus::cancelled) ||
                       has_status(*job, JobStatus::paused);
  if (!stopped) {
    set_status(*job, JobStatus::failed);
    job->error = std::move(text);
  }
  job->speed = 0;
  (void)save_download_queue(core.downloads);
}

// A job that runs while no pass runs it: a pass ends the job it started
// before it returns, unless something threw on its way.
bool is_abandoned(const Job& job) {
  return is_pausable_status(job.status) && !is_waiting_status(job.status);
}

// The jobs a pass that threw left running end failed, their cache files
// kept, so a retry resumes them.
void end_abandoned_jobs(runtime::Core& core) {
  if (std::ranges::none_of(core.downloads.jobs, is_abandoned)) return;
  for (auto& job : core.downloads.jobs.edit()) {
    if (!is_abandoned(job)) continue;
    set_status(job, JobStatus::failed);
    job.error = std::string(DOWNLOAD_INTERRUPTED);
    job.speed = 0;
  }
  (void)save_download_queue(core.downloads);
}

// Outside the window every queued job learns why it waits.
void mark_waiting_jobs(runtime::Core& core) {
  const auto queued = [](const Job& job) { return has_status(job, JobStatus::queued); };
  if (!std::ranges::any_of(core.downloads.jobs, queued)) return;
  for (auto& job : core.downloads.jobs.edit()) {
    if (!queued(job)) continue;
    set_status(job, JobStatus::scheduled);
    job.error = std::string(WAITING_FOR_WINDOW);
  }
  (void)save_download_queue(core.downloads);
}

// The next waiting job, now set downloading, once what an earlier pass left
// running has ended; none while offline, paused for a game, outside the
// download window (the queued jobs then learn why they wait) or with
// nothing waiting.
std::optional<Job> start_next_job(runtime::Core& core, const DownloadServices& services) {
  end_abandoned_jobs(core);
  const auto& settings = download_settings(core);
  if (settings.offline || game_pause_holds(core)) return std::nullopt;
  if (!preferences::downloads_allowed_at(settings,
                                         platform::local_now(services.clock, services.zone))) {
    mark_waiting_jobs(core);
    return std::nullopt;
  }
  auto& queue = core.downloads.jobs;
  const auto waiting = std::find_if(queue.begin(), queue.end(),
                                    [](const Job& j) { return is_waiting_status(j.status); });
  if (waiting == queue.end()) return std::nullopt;
  const auto next = queue.edit().begin() + (waiting - queue.begin());
  set_status(*next, JobStatus::downloading);
  next->error.clear();
  return *next;
}

}  // namespace

bool run_scheduler_pass(const runtime::SharedStore<runtime::Core>& store,
                        const DownloadServices& services) {
  const auto next =
      store->with_lock([&](runtime::Core& core) { return start_next_job(core, services); });
  if (!next) return false;
  const std::optional<Job>& started = *next;
  if (!started) return true;
  auto outcome = run_download_job(store, *started, services);
  if (outcome) return true;
  // Busy by now: the next pass ends the thread.
  (void)store->with_lock(
      [&](runtime::Core& core) { record_outcome(core, started->id, std::move(outcome.error())); });
  return true;
}

bool scheduler_idle(const runtime::Core& core) {
  return std::ranges::none_of(core.downloads.jobs, [](const Job& j) {
    return is_waiting_status(j.status) || is_abandoned(j);
  });
}

void run_download_scheduler(runtime::WeakStore<runtime::Core> weak, DownloadServices services) {
  while (true) {
    // The root of each pass: what throws on its way (the worker, the
    // installation step it hands the files to) ends the pass, not the
    // thread, nor the process with it. A holder of the Core it left put
    // back what it had not saved; the next pass ends the job it ran.
    try {
      services.sleep(DOWNLOAD_SCHEDULER_PERIOD_MS);
      if (!runtime::wait_while_idle(weak, scheduler_idle, IDLE_SCHEDULER_RECHECK_MS)) return;
      // Held only for a pass, so a Core the program has let go of (as tests
      // do) ends the thread instead of living on.
      auto store = weak.lock();
      if (!store || !run_scheduler_pass(store, services)) return;
    } catch (...) {
    }
  }
}

void pause_downloads_on_exit(runtime::Core& core) {
  for (auto& job : core.downloads.jobs.edit()) {
    if (core::is_finished_download(job.status)) continue;
    // A job that was waiting or running says why it stopped, as the restore
    // would say it; a waiting text ("Keep Dorvo open.") would promise a start
    // that no longer comes.
    if (is_pausable_status(job.status)) job.error = std::string(PAUSED_WHEN_CLOSED);
    set_status(job, JobStatus::paused);
    job.speed = 0;
  }
  (void)save_download_queue(core.downloads);
}

void register_download_scheduler(runtime::Registry& registry) {
  registry.add<commands::StartupSteps>(
      {commands::STEP_DOWNLOAD_SCHEDULER_THREAD, [](commands::StartupContext& ctx) -> Status {
         std::thread(run_download_scheduler, runtime::WeakStore<runtime::Core>(ctx.store),
                     production_download_services())
             .detach();
         return {};
       }});
  registry.add<commands::ExitSteps>({commands::EXIT_PAUSE_DOWNLOADS, &pause_downloads_on_exit});
}

}  // namespace downloads
