#pragma once
// The download scheduler: the background thread that decides when the queue
// is worked. Every 400 ms while a job waits it applies offline mode, the
// pause-while-playing setting and the download window, starts the first
// waiting job and runs it on this same thread through the worker, so jobs
// run strictly one at a time in list order. With no job waiting a pass has
// nothing to do, whatever the settings and the clock say: the thread then
// sleeps until a document changes, and passes at once when a job waits.
#include <chrono>
#include <string_view>

#include "core/core.hpp"
#include "downloads/download_worker.hpp"
#include "runtime/store.hpp"

namespace downloads {

inline constexpr std::chrono::milliseconds DOWNLOAD_SCHEDULER_PERIOD_MS{400};
// How long an idle scheduler sleeps at most before it looks again whether
// the Core is still there.
inline constexpr std::chrono::milliseconds IDLE_SCHEDULER_RECHECK_MS{30'000};
inline constexpr std::string_view WAITING_FOR_WINDOW =
    "Waiting for your local download window. Keep Dorvo open.";

// One pass after the sleep: false when the Core lock is poisoned (the thread
// ends). A job started by the pass runs to its end before the pass returns.
bool run_scheduler_pass(const runtime::SharedStore<runtime::Core>& store,
                        const DownloadServices& services);

// Under the lock: whether no job waits to start (none is queued or
// scheduled) and none that a pass which threw left running waits to be
// ended failed with "Download interrupted. Retry to resume.", so that a
// pass would do nothing.
bool scheduler_idle(const runtime::Core& core);

// The thread body: sleep 400 ms (and, while idle, until a job waits), pass,
// until the lock is found poisoned or the Core is gone. A pass that throws
// ends there; the thread goes on.
void run_download_scheduler(runtime::WeakStore<runtime::Core> store, DownloadServices services);

// What closing the window does to the queue: every job that is not failed,
// cancelled or complete becomes paused with speed 0; those that were waiting
// or running get "Paused when the app closed. Resume when ready.", paused
// ones keep their text. The queue is saved (a failed save is ignored).
void pause_downloads_on_exit(runtime::Core& core);

}  // namespace downloads
