// The background tracker: a pass at once, a sleep that the window's close
// ends, and no hold on the Core between passes.
#include "progress/progress_tracker.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "support/core_records.hpp"
#include "support/fake_clock.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"
#include "support/progress_fixtures.hpp"

namespace {

TEST(ProgressTracker, PassesAtOnceAndEndsWhenTheWindowCloses) {
  test_support::ScratchFolder scratch;
  auto store = test_support::make_progress_store(scratch / "data");
  test_support::put_library_copy(**store->lock(), "ghostship", scratch / "game");
  test_support::FakeEnvironment environment{{{"HOME", (scratch / "home").string()}}};
  progress::ProgressCheckServices services;
  services.environment = &environment;
  progress::TrackerSleep sleep;
  // The thread gets a weak reference, so it does not keep the Core alive by itself. std::ref is
  // needed because std::thread copies its arguments, and stop() must reach the very object the
  // tracker sleeps on.
  std::thread tracker(progress::progress_tracker_thread, runtime::WeakStore<runtime::Core>(store),
                      services, std::ref(sleep));
  for (const auto end = test_support::hang_deadline(); std::chrono::steady_clock::now() < end;) {
    // The lock lasts for this condition only, which leaves the tracker free to take it between
    // polls.
    if ((*store->lock())->automatic_progress.status.contains("ghostship")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE((*store->lock())->automatic_progress.status.contains("ghostship"));
  sleep.stop();
  tracker.join();  // ends although the Core lives on
  // A stopped sleep stays stopped: it returns false at once, even when asked for an hour.
  EXPECT_FALSE(sleep.sleep_for(std::chrono::hours(1)));
}

// An empty weak reference stands for a Core already destroyed. Nothing calls stop() here, so
// join() returns only if the thread ends by itself.
TEST(ProgressTracker, EndsWhenTheCoreIsGone) {
  progress::TrackerSleep sleep;
  std::thread tracker(progress::progress_tracker_thread, runtime::WeakStore<runtime::Core>(),
                      progress::ProgressCheckServices{}, std::ref(sleep));
  tracker.join();
}

}  // namespace
