/*
 * Maps job statuses to and from their stored words, sorts them into waiting and pausable groups,
 * and checks a loaded queue's version, size and job ids.
 */
#include "downloads/download_queue_document.hpp"

#include <algorithm>

#include "text/game_id.hpp"

namespace downloads {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string_view job_status_text(JobStatus status) {
  return json::enum_name(status);
}

std::optional<JobStatus> parse_job_status(std::string_view text) {
  return json::enum_from_name<JobStatus>(text);
}

// Compares text, not the enum: a stored word outside JobStatus matches neither this nor the
// pausable group, so the scheduler never starts it.
bool is_waiting_status(std::string_view status) {
  return status == "queued" || status == "scheduled";
}

bool is_pausable_status(std::string_view status) {
  return is_waiting_status(status) || status == "downloading" || status == "verifying" ||
         status == "extracting" || status == "activating";
}

std::string make_job_id(std::string_view game_id, std::uint64_t created_at) {
  return std::string(game_id) + "-" + std::to_string(created_at);
}

bool is_well_formed_job_id(const Job& job) {
  // A job id has the game id's own form and length bound.
  const std::string_view id = job.id;
  if (!text::is_well_formed_game_id(id)) return false;
  // Every id starts with an empty string, so an empty game id needs its own refusal.
  if (job.game_id.empty() || !id.starts_with(job.game_id)) return false;
  // With game id "abc", "abc-17" leaves "-17" and passes; "abc-2-17" leaves "-2-17" and fails at
  // the second hyphen.
  const std::string_view rest = id.substr(job.game_id.size());
  return rest.size() >= 2 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), is_digit);
}

Status check_job_id(const Job& job) {
  if (!is_well_formed_job_id(job)) return fail(std::string(INVALID_DOWNLOAD_METADATA));
  return {};
}

Status check_download_queue_document(const DownloadQueueDocument& document) {
  if (document.version != DOWNLOAD_QUEUE_VERSION || document.jobs.size() > MAX_STORED_JOBS)
    return fail(std::string(UNSUPPORTED_DOWNLOAD_QUEUE));
  return {};
}

}  // namespace downloads
