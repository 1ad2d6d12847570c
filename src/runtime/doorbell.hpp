#pragma once
// runtime::Doorbell: lets a thread with nothing to do sleep until another
// thread says there may be something, instead of looking again on a timer.
//
// The sleeper notes rings() while it can see the state it judged idle (under
// the lock that state lives behind), and waits for a ring after that count;
// the ringer rings after changing the state, under the same lock or after
// it. A ring between the two is then never missed.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace runtime {

class Doorbell {
 public:
  void ring() {
    {
      std::lock_guard lock(mutex_);
      ++rings_;
    }
    rung_.notify_all();
  }

  std::uint64_t rings() const {
    std::lock_guard lock(mutex_);
    return rings_;
  }

  // Until a ring after `seen` or `limit` has passed; true when rung.
  bool wait_after(std::uint64_t seen, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    ++sleepers_;
    const bool rung = rung_.wait_for(lock, limit, [&] { return rings_ != seen; });
    --sleepers_;
    return rung;
  }

  // How many threads wait for a ring now.
  int sleepers() const {
    std::lock_guard lock(mutex_);
    return sleepers_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable rung_;
  std::uint64_t rings_ = 0;    // guarded by mutex_
  mutable int sleepers_ = 0;   // guarded by mutex_
};

}  // namespace runtime
