#pragma once
// What a download job's status word says, for whatever holds the Core: the
// queue itself, its busy guard check, a backup import and the restart into
// a launcher update read the jobs' status with these. `Job::status` stays
// text: a file may hold a word this build does not know.
//
// Inline, so a folder that asks links nothing of core/'s library for it.
#include <algorithm>
#include <string_view>

#include "core/core.hpp"

namespace core {

// failed, cancelled, complete.
inline bool is_finished_download(std::string_view status) {
  return status == "failed" || status == "cancelled" || status == "complete";
}

// Neither finished nor paused: the job runs or waits its turn. A status this
// build does not know counts as in progress.
inline bool is_download_in_progress(std::string_view status) {
  return !is_finished_download(status) && status != "paused";
}

// Whether any job of the queue is in progress. The caller holds the Core lock.
inline bool any_download_in_progress(const runtime::Core& core) {
  return std::ranges::any_of(core.downloads.jobs, [](const downloads::Job& job) {
    return is_download_in_progress(job.status);
  });
}

}  // namespace core
