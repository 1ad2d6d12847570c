// The launcher with its window's calls (platform/linux/window_calls.hpp) but
// no window: for tests of the page's bridge in the window, which speak to it
// as the web view would. Each line it reads is one message the page posts,
//   {"id":N,"message":"<the message text>"}
// and it writes a line for each answer, {"id":N,"reply":"<the envelope>"},
// and for each script the window would run in the page, {"script":"…"}.
// It prints "ready" once the page may call; the end of its input closes the
// window. Usage: window_peer (with APPDATA set as for the launcher).
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/registration.hpp"
#include "app/run_application.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/http.hpp"
#include "platform/linux/window_calls.hpp"
#include "platform/stop_signals.hpp"
#include "runtime/registry.hpp"

namespace {

// One thread that runs the calls' work in order, as the window's command
// thread does.
class Worker {
 public:
  Worker() : thread_([this] { loop(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ready_.notify_all();
    thread_.join();
  }
  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_all();
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return done_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool done_ = false;
  std::thread thread_;
};

std::mutex output;

void write_line(const json::Value& line) {
  const auto text = json::write(line, json::Form::compact);
  std::lock_guard lock(output);
  std::fputs((text ? *text : std::string("{}")).c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class PeerHost final : public platform::Host {
 public:
  Status run(platform::HostHooks hooks) override {
    if (hooks.setup) {
      TRY(hooks.setup());
    }
    {
      auto worker = std::make_unique<Worker>();
      Worker& work = *worker;
      platform::WindowCalls calls;
      calls.start(
          hooks.page_request, [&work](std::function<void()> job) { work.post(std::move(job)); },
          [](std::string script) { write_line({{"script", std::move(script)}}); });
      write_line("ready");
      for (std::string line; next_line(line);) {
        auto parsed = json::parse(line);
        if (!parsed || !parsed->is_object() || !(*parsed)["message"].is_string()) continue;
        const json::Value id = (*parsed)["id"];
        calls.call((*parsed)["message"].get<std::string>(), [id](std::string envelope) {
          write_line({{"id", id}, {"reply", std::move(envelope)}});
        });
      }
      calls.stop();
      worker.reset();
    }
    if (hooks.window_destroyed) hooks.window_destroyed();
    return {};
  }
  bool has_main_window() override { return true; }
  void focus_main_window() override {}
  Status destroy_main_window() override { return fail("The peer has no window to close."); }
  void stop() override { stopping_ = true; }

 private:
  // The next line of the input; false at its end or once stopped (a stop
  // signal: the input is looked at again a few times a second).
  bool next_line(std::string& line) {
    line.clear();
    for (;;) {
      pollfd input{0, POLLIN, 0};
      if (stopping_) return false;
      if (::poll(&input, 1, 200) <= 0) continue;
      char c = 0;
      if (::read(0, &c, 1) != 1) return false;
      if (c == '\n') return true;
      line += c;
    }
  }
  std::atomic<bool> stopping_{false};
};

}  // namespace

int main(int argc, char** argv) {
  platform::install_stop_signals();
  platform::http::set_routing(platform::http::routing_from_environment());
  app::register_all(runtime::Registry::process());
  return app::launcher_main(argc, argv, [](const config::ApplicationContext&) {
    platform::DesktopHost desktop;
    desktop.host = std::make_unique<PeerHost>();
    return std::optional<platform::DesktopHost>(std::move(desktop));
  });
}
