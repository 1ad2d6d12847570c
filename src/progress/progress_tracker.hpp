#pragma once
// The background progress tracker: a pass at once, then one every five
// seconds, for as long as the Core exists. It holds the Core only during a
// pass, so it never keeps it alive.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/core.hpp"
#include "progress/progress_check.hpp"
#include "runtime/store.hpp"

namespace progress {

// The tracker's sleep between passes, which ends early for good when the
// window closes.
class TrackerSleep {
 public:
  // False when stopped (before or during the wait).
  bool sleep_for(std::chrono::milliseconds duration);
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
};

void progress_tracker_thread(runtime::WeakStore<runtime::Core> weak,
                             ProgressCheckServices services, TrackerSleep& sleep);

}  // namespace progress
