#pragma once
// A removal of unkept copies held at its flush (the syncfs of the library
// folder `games`) until the test lets it go: the copies' files are gone
// from their folders, but neither on the disk nor in the record, and the
// game's mark stands. Whatever thread runs the removal waits there, so the
// test sees the launcher while it runs, without waiting on a time.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "file_calls.hpp"
#include "support/hang_guard.hpp"

namespace test_support {

class HeldRemoval {
 public:
  HeldRemoval(FileCalls& calls, const std::filesystem::path& games) {
    calls.fail_when(
        [state = state_, games = std::filesystem::weakly_canonical(games)](const FileCall& call) {
          if (call.call != "syncfs" || call.path != games) return false;
          std::unique_lock lock(state->mutex);
          state->reached = true;
          state->changed.notify_all();
          // Bounded only so that a launcher that never lets the test go on
          // (the removal held on the test's own way) ends the run.
          state->changed.wait_until(lock, hang_deadline(), [&] { return state->released; });
          return false;
        });
  }
  HeldRemoval(const HeldRemoval&) = delete;
  HeldRemoval& operator=(const HeldRemoval&) = delete;
  ~HeldRemoval() { release(); }

  // Until a removal has reached its flush; false when none did.
  bool wait_reached() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_until(lock, hang_deadline(), [this] { return state_->reached; });
  }

  // Whether the removal still waits for the test.
  bool holding() {
    std::lock_guard lock(state_->mutex);
    return state_->reached && !state_->released;
  }

  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;
  };
  // Shared with the calls that wait, which may outlive the holder.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace test_support
