#pragma once
// The task runtime: a pool of worker threads for short tasks and a pool of
// blocking threads for work that waits (HTTP, dialogs, hashing, decoding).
// Both hand back a JoinHandle to wait for the result.
//
//   runtime::TaskRuntime tasks;
//   auto handle = tasks.spawn_blocking([] { return fetch(); });
//   auto result = handle.join();   // rethrows what the task threw
//
// When a pool shuts down, tasks not yet started are dropped and their
// handles report std::future_error (broken promise) on join.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace runtime {

template <class R>
class JoinHandle {
 public:
  explicit JoinHandle(std::future<R> future) : future_(std::move(future)) {}
  JoinHandle(JoinHandle&&) noexcept = default;
  JoinHandle& operator=(JoinHandle&&) noexcept = default;

  // Waits for the task; gives its result or rethrows its exception. Once.
  R join() { return future_.get(); }
  bool finished() const {
    return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

 private:
  std::future<R> future_;
};

// Threads that run queued tasks in order of arrival. Starts `min_threads`
// and adds one whenever a task arrives and every thread is busy, up to
// `max_threads`; beyond that tasks wait in the queue.
class ThreadPool {
 public:
  ThreadPool(std::size_t min_threads, std::size_t max_threads);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ~ThreadPool();  // stops: running tasks finish, queued ones are dropped

  template <class F>
  auto spawn(F&& f) -> JoinHandle<std::invoke_result_t<std::decay_t<F>>> {
    using R = std::invoke_result_t<std::decay_t<F>>;
    std::packaged_task<R()> task(std::forward<F>(f));
    JoinHandle<R> handle(task.get_future());
    post(std::move_only_function<void()>(std::move(task)));
    return handle;
  }

  // Runs `job` without a handle (what it throws is dropped). Either the job
  // is queued or post throws and the job is not kept.
  void post(std::move_only_function<void()> job);

  std::size_t thread_count() const;

 private:
  void run(std::stop_token stop);

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::move_only_function<void()>> queue_;  // guarded by mutex_
  std::size_t idle_ = 0;                               // guarded by mutex_
  std::size_t max_threads_;
  std::vector<std::jthread> threads_;  // guarded by mutex_; last, so joined first
};

// The two pools of the process.
class TaskRuntime {
 public:
  // Worker threads default to the number of processors; blocking threads are
  // made on demand, at most `max_blocking`.
  explicit TaskRuntime(std::size_t workers = 0, std::size_t max_blocking = 256);

  template <class F>
  auto spawn(F&& f) {
    return workers_.spawn(std::forward<F>(f));
  }
  template <class F>
  auto spawn_blocking(F&& f) {
    return blocking_.spawn(std::forward<F>(f));
  }

  ThreadPool& workers() { return workers_; }
  ThreadPool& blocking() { return blocking_; }

 private:
  ThreadPool blocking_;  // destroyed after the workers, which may wait on it
  ThreadPool workers_;
};

}  // namespace runtime
