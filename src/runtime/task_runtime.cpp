#include "runtime/task_runtime.hpp"

#include <algorithm>

namespace runtime {

ThreadPool::ThreadPool(std::size_t min_threads, std::size_t max_threads)
    : max_threads_(std::max<std::size_t>(1, std::max(min_threads, max_threads))) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < min_threads; ++i)
    threads_.emplace_back([this](std::stop_token stop) { run(stop); });
}

ThreadPool::~ThreadPool() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threads.swap(threads_);
    for (auto& t : threads) t.request_stop();
  }
  wake_.notify_all();
  threads.clear();  // joins
  queue_.clear();   // dropped: their handles see a broken promise
}

void ThreadPool::post(std::move_only_function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
    if (idle_ < queue_.size() && threads_.size() < max_threads_) {
      try {
        threads_.emplace_back([this](std::stop_token stop) { run(stop); });
      } catch (...) {
        // With a thread of its own to run it the job waits its turn;
        // without one it would never run, and the caller hears so.
        if (threads_.empty()) {
          queue_.pop_back();
          throw;
        }
      }
    }
  }
  wake_.notify_one();
}

std::size_t ThreadPool::thread_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_.size();
}

void ThreadPool::run(std::stop_token stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    const bool got = wake_.wait(lock, stop, [this] { return !queue_.empty(); });
    --idle_;
    if (!got || stop.stop_requested()) return;
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A posted job's failure has nobody to go to; spawned tasks keep
      // theirs in the handle.
    }
    lock.lock();
  }
}

TaskRuntime::TaskRuntime(std::size_t workers, std::size_t max_blocking)
    : blocking_(0, max_blocking),
      workers_(workers ? workers : std::max(2u, std::thread::hardware_concurrency()),
               workers ? workers : std::max(2u, std::thread::hardware_concurrency())) {}

}  // namespace runtime
