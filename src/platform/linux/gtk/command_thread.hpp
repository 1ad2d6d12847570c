#pragma once
// One thread that runs the jobs posted to it in order, so the GTK thread
// never waits for the Core lock: the window's synchronous commands and its
// exit work run here.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::gtk {

class CommandThread {
 public:
  CommandThread();
  // Leaves the thread to finish the job it runs; later jobs are dropped.
  ~CommandThread();
  CommandThread(const CommandThread&) = delete;
  CommandThread& operator=(const CommandThread&) = delete;

  void post(std::function<void()> job);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace platform::gtk
