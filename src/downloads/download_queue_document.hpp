#pragma once
// The download queue as stored in downloads-v1.json: the jobs in service
// order, each with the release and the package asset it installs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "catalogue/release_info.hpp"
#include "json/record.hpp"
#include "runtime/result.hpp"

namespace downloads {

inline constexpr std::uint64_t MAX_DOWNLOADS_FILE_BYTES = 8'388'608;
inline constexpr std::size_t MAX_STORED_JOBS = 100;  // a loaded queue
inline constexpr std::size_t MAX_QUEUED_JOBS = 60;   // what enqueueing lets arise
inline constexpr std::uint32_t DOWNLOAD_QUEUE_VERSION = 1;

inline constexpr std::string_view UNSUPPORTED_DOWNLOAD_QUEUE = "Unsupported download queue.";
inline constexpr std::string_view INVALID_DOWNLOAD_METADATA = "Invalid managed download metadata.";

// The statuses the system writes. `Job::status` stays text: a file may hold
// another word, which is kept and treated as unfinished. Whether a status is
// finished or in progress is core/download_status.hpp's, as every holder of
// the Core asks it.
enum class JobStatus {
  queued,
  scheduled,
  downloading,
  verifying,
  extracting,
  activating,
  paused,
  failed,
  cancelled,
  complete,
};

std::string_view job_status_text(JobStatus status);
std::optional<JobStatus> parse_job_status(std::string_view text);

// queued, scheduled: the jobs the scheduler may start and that can be moved.
bool is_waiting_status(std::string_view status);
// queued, scheduled, downloading, verifying, extracting, activating: waiting
// or running, so pausing everything (or closing the app) pauses them.
bool is_pausable_status(std::string_view status);

struct Job {
  std::string id;  // "<game id>-<createdAt digits>"; names files in the download cache
  std::string game_id;
  std::string title;
  catalogue::ReleaseInfo release;
  catalogue::ReleaseAsset asset;
  std::string status;
  std::uint64_t downloaded = 0;
  std::uint64_t total = 0;
  std::uint64_t speed = 0;     // bytes per second while downloading, else 0
  std::uint64_t progress = 0;  // percent of the install phase
  std::string error;
  std::uint64_t created_at = 0;

  friend bool operator==(const Job&, const Job&) = default;
};

struct DownloadQueueDocument {
  std::uint32_t version = DOWNLOAD_QUEUE_VERSION;
  std::vector<Job> jobs;

  friend bool operator==(const DownloadQueueDocument&, const DownloadQueueDocument&) = default;
};

// The id of a job for `game_id` queued at `created_at`.
std::string make_job_id(std::string_view game_id, std::uint64_t created_at);

// The id is the job's own game id, "-" and one or more decimal digits, 1 to
// 100 bytes of a-z, 0-9 and "-" in all. Job ids become file names in the
// download cache, so a stored id of any other form must never be used.
bool is_well_formed_job_id(const Job& job);

// INVALID_DOWNLOAD_METADATA unless is_well_formed_job_id.
Status check_job_id(const Job& job);

// A loaded document: version 1 and at most 100 jobs (UNSUPPORTED_DOWNLOAD_QUEUE).
Status check_download_queue_document(const DownloadQueueDocument& document);

}  // namespace downloads

template <>
struct json::EnumNames<downloads::JobStatus> {
  static constexpr std::array<std::string_view, 10> names = {
      "queued",     "scheduled", "downloading", "verifying", "extracting",
      "activating", "paused",    "failed",      "cancelled", "complete"};
};

template <>
struct json::Record<downloads::Job> {
  using J = downloads::Job;
  static constexpr std::string_view name = "Job";
  static constexpr auto fields = std::make_tuple(
      json::required("id", &J::id), json::required("gameId", &J::game_id),
      json::required("title", &J::title), json::required("release", &J::release),
      json::required("asset", &J::asset), json::required("status", &J::status),
      json::required("downloaded", &J::downloaded), json::required("total", &J::total),
      json::required("speed", &J::speed), json::required("progress", &J::progress),
      json::required("error", &J::error), json::required("createdAt", &J::created_at));
};

template <>
struct json::Record<downloads::DownloadQueueDocument> {
  using D = downloads::DownloadQueueDocument;
  static constexpr std::string_view name = "Document";
  static constexpr auto fields =
      std::make_tuple(json::required("version", &D::version), json::required("jobs", &D::jobs));
};
