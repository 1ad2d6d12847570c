#pragma once
// The one operation through which the download worker, staging and
// extraction move a running job on, or learn that they must stop: a
// command's pause or cancel, the download window, offline mode and a running
// tracked game all reach the worker at its next report.
#include <cstdint>
#include <string_view>

#include "core/core.hpp"
#include "downloads/download_queue_document.hpp"
#include "platform/clock.hpp"
#include "platform/local_time.hpp"
#include "preferences/settings.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace downloads {

inline constexpr std::string_view STOP_REMOVED = "Download removed.";
inline constexpr std::string_view STOP_CANCELLED = "Cancelled.";
inline constexpr std::string_view STOP_PAUSED = "Paused.";
inline constexpr std::string_view STOP_SCHEDULED = "Scheduled.";
inline constexpr std::string_view PAUSED_FOR_GAME = "Paused while a tracked game is running.";
inline constexpr std::string_view PAUSED_OFFLINE = "Paused in offline mode.";
inline constexpr std::string_view WAITING_FOR_WINDOW_RUNNING =
    "Waiting for your local download window. Keep the app open to continue automatically.";

// Under the Core lock ("Library busy." when poisoned), in this order: a job
// that is gone stops the caller with "Download removed."; a cancelled one
// with "Cancelled."; a job the user paused, a tracked game running while
// pauseDownloadsWhilePlaying is on, or offline mode make it `paused` (with
// its reason), save, and stop with "Paused."; a `downloading` report outside
// the download window makes it `scheduled`, saves and stops with
// "Scheduled." (a failed save returns the store's text instead, the change
// kept). Otherwise the report is stored (error cleared) and not saved.
// `clock` and `zone` give the local time for the window.
Status update_job_progress(const runtime::SharedStore<runtime::Core>& store, std::string_view job_id,
                           std::uint64_t downloaded, std::uint64_t speed, JobStatus status,
                           std::uint64_t progress,
                           const platform::Clock& clock = platform::system_clock(),
                           const platform::TimeZone& zone = platform::local_time_zone());

// The settings the download rules read (offline, window, limit, game pause).
const preferences::Settings& download_settings(const runtime::Core& core);

// The same on a Core whose lock the caller holds (the worker joins it to
// its read of the limit, so a fast download takes the lock once per read).
Status update_job_progress_locked(runtime::Core& core, std::string_view job_id,
                                  std::uint64_t downloaded, std::uint64_t speed, JobStatus status,
                                  std::uint64_t progress, const platform::Clock& clock,
                                  const platform::TimeZone& zone);

// True when a tracked game runs and the settings pause downloads for it.
bool game_pause_holds(const runtime::Core& core);

}  // namespace downloads
