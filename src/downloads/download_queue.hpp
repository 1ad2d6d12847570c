#pragma once
// The download queue's own operations: adding a job, steering one or all,
// moving one to the front, dropping finished ones and saving the list. The
// caller holds the Core lock; the texts reach the user as they are.
//
// Save failures: adding a job, reordering and the pause-all and resume-all
// actions put the old list back; pausing, resuming or cancelling one job and
// clearing finished jobs keep their change in memory (a pause must reach the
// running worker even when the disk is full) and return the store's text.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/release_info.hpp"
#include "downloads/download_queue_state.hpp"
#include "runtime/result.hpp"

namespace downloads {

inline constexpr std::string_view GAME_ALREADY_QUEUED = "This game already has a queued download.";
inline constexpr std::string_view UNSUPPORTED_PACKAGE =
    "Choose a supported Windows ZIP package with a SHA-256 digest.";
inline constexpr std::string_view QUEUE_FULL = "The queue is full. Clear completed downloads first.";
inline constexpr std::string_view DOWNLOAD_NOT_FOUND = "Download not found.";
inline constexpr std::string_view UNKNOWN_DOWNLOAD_ACTION = "Unknown download action.";
inline constexpr std::string_view UNKNOWN_BULK_ACTION = "Unknown bulk download action.";
inline constexpr std::string_view ONLY_WAITING_REORDER = "Only waiting downloads can be reordered.";
inline constexpr std::string_view ENABLE_ONLINE_FIRST = "Enable online features first.";

// The job with exactly this id, or null.
const Job* find_job_by_id(const std::vector<Job>& jobs, std::string_view id);
// The same job to change in place, or null. The list becomes the queue's own
// copy (while a reader holds the current one) only once the job is found.
Job* edit_job_by_id(runtime::Shared<std::vector<Job>>& jobs, std::string_view id);

// Writes version 1 and the jobs in list order to the queue's path atomically;
// once written, the jobs are committed (runtime::Shared::commit): a holder of
// the Core that then leaves by an exception leaves them as saved.
Status save_download_queue(const DownloadQueue& queue);

// Removes every cancelled and complete job; the rest keep their order.
void purge_finished_jobs(std::vector<Job>& jobs);

// Appends a queued job for the release's game and the managed asset `asset_id`
// and saves. In order: an unfinished job of the game ("This game already has
// a queued download."), the asset ("Choose a supported Windows ZIP package
// with a SHA-256 digest."), the catalogue project, validate_download_job, and
// after purging finished jobs at most 59 left ("The queue is full. Clear
// completed downloads first."; the purge stays in memory). `now_millis`
// becomes `createdAt` and names the job. Returns the job's id.
Result<std::string> enqueue_download(DownloadQueue& queue, catalogue::ReleaseInfo release,
                                     std::uint64_t asset_id, std::uint64_t now_millis);

// "pause", "resume" or "cancel" on one job, then a save also when nothing
// changed. `online` false refuses "resume" ("Enable online features first.",
// nothing saved). An unknown id fails first, whatever the action.
Status control_job(DownloadQueue& queue, std::string_view id, std::string_view action, bool online);

// "pause_all" or "resume_all"; the number of jobs changed.
Result<std::uint64_t> control_all_downloads(DownloadQueue& queue, std::string_view action);

// Moves a queued or scheduled job to the front.
Status prioritize_job(DownloadQueue& queue, std::string_view id);

// Removes cancelled and complete jobs together with their cache files (never
// through a link, nor inside a linked cache folder) and saves.
Status clear_finished_downloads(DownloadQueue& queue, const std::filesystem::path& data_folder);

}  // namespace downloads
