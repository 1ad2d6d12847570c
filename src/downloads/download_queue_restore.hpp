#pragma once
// Start-up restore of the download queue, downloads-v1.json.
#include <filesystem>
#include <functional>
#include <string_view>

#include "downloads/download_queue_state.hpp"
#include "runtime/result.hpp"

namespace downloads {

inline constexpr std::string_view PAUSED_WHEN_CLOSED =
    "Paused when the app closed. Resume when ready.";

// A missing file gives an empty queue. Otherwise the store's read with an
// 8 MiB limit (its texts pass through); version 1 and at most 100 jobs, else
// "Unsupported download queue."; each job must carry an id of its own game's
// form (else "Invalid managed download metadata." refuses the whole queue:
// ids name cache files). A job that no longer passes `validate_job` (the
// registry changed in an update) must not block start-up: an unfinished one
// comes back failed with the check's text, a finished one keeps its status.
// Jobs that were waiting or running come back paused with
// PAUSED_WHEN_CLOSED, and every job's speed is 0.
Result<DownloadQueue> restore_download_queue(std::filesystem::path path,
                                             const std::function<Status(const Job&)>& validate_job);

}  // namespace downloads
