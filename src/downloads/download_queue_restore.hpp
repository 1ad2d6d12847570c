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
// "Unsupported download queue."; each job in order must pass `validate_job`
// (its text) and carry an id of its own game's form (else "Invalid managed
// download metadata."); the first failure refuses the whole queue. Jobs that
// were waiting or running come back paused with PAUSED_WHEN_CLOSED, and
// every job's speed is 0.
Result<DownloadQueue> restore_download_queue(std::filesystem::path path,
                                             const std::function<Status(const Job&)>& validate_job);

}  // namespace downloads
