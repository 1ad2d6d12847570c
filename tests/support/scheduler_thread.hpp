#pragma once
// The download scheduler's thread as the launcher starts it, for a test: it
// runs until its Core is poisoned and it wakes, which the holder's end
// brings about.
#include <thread>
#include <utility>

#include "downloads/download_scheduler.hpp"
#include "runtime/state_version.hpp"
#include "runtime/store.hpp"

namespace test_support {

class SchedulerThread {
 public:
  SchedulerThread(const runtime::SharedStore<runtime::Core>& store,
                  downloads::DownloadServices services)
      : store_(store),
        thread_(downloads::run_download_scheduler, runtime::WeakStore<runtime::Core>(store),
                std::move(services)) {}
  SchedulerThread(const SchedulerThread&) = delete;
  SchedulerThread& operator=(const SchedulerThread&) = delete;
  ~SchedulerThread() {
    store_->poison();
    runtime::state_changed().ring();
    thread_.join();
  }

 private:
  runtime::SharedStore<runtime::Core> store_;
  std::thread thread_;
};

}  // namespace test_support
