/*
 * Keeps running progress checks on a detached thread, with a sleep after each, until the Core is
 * gone or the sleep is stopped. The startup step starts the thread with a weak handle to the Core;
 * the exit step stops the one sleep object they share.
 */
#include "progress/progress_tracker.hpp"

#include <thread>

#include "commands/startup_steps.hpp"
#include "progress/registration.hpp"

namespace progress {

bool TrackerSleep::sleep_for(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // The predicate lets a stop made before the wait return at once and sends spurious wake-ups back
  // to waiting.
  wake_.wait_for(lock, duration, [&] { return stopped_; });
  return !stopped_;
}

void TrackerSleep::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

void progress_tracker_thread(runtime::WeakStore<runtime::Core> weak, ProgressCheckServices services,
                             TrackerSleep& sleep) {
  do {
    // Local to the loop body, so the strong handle is released before the sleep in the loop
    // condition.
    auto store = weak.lock();
    if (!store) return;
    try {
      run_progress_check(store, services);
    } catch (...) {
      // The pass has given its flag and cache back; the next one tries again.
    }
  } while (sleep.sleep_for(PROGRESS_INTERVAL));
}

namespace {

TrackerSleep& process_tracker_sleep() {
  static TrackerSleep sleep;
  return sleep;
}

}  // namespace

void register_progress_tracker(runtime::Registry& registry) {
  registry.add<commands::StartupSteps>(
      {commands::STEP_PROGRESS_TRACKER_THREAD, [](commands::StartupContext& ctx) -> Status {
         std::thread(progress_tracker_thread, runtime::WeakStore<runtime::Core>(ctx.store),
                     ProgressCheckServices{}, std::ref(process_tracker_sleep()))
             .detach();
         return {};
       }});
  registry.add<commands::ExitSteps>({commands::EXIT_STOP_PROGRESS_TRACKER,
                                     [](runtime::Core&) { process_tracker_sleep().stop(); }});
}

}  // namespace progress
