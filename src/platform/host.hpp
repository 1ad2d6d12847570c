#pragma once
// The application host: what shows the page and carries its command calls.
// Two exist: the desktop window (WebKitGTK) and the loopback web server
// (`--serve`). The core never depends on which one runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "json/value.hpp"
#include "runtime/reply_text.hpp"
#include "runtime/result.hpp"

namespace platform {

// One command call of the page: the name and its argument object. The
// arguments are none when the caller sent bytes that are not JSON.
struct PageRequest {
  std::string command;
  std::optional<json::Value> args;
  // A read of a polled command that the page answers for itself until the
  // host tells it that the state moved past its reply (the window).
  bool watch = false;
};

// Answers one page request exactly once: the reply value as compact JSON
// text, or the failure text. May be called from any thread.
using PageReply = std::function<void(Result<runtime::ReplyText>)>;

// What the host calls back into the application. Every member is optional.
struct HostHooks {
  // Once, when the event loop has started and before the page can call
  // anything; a failure stops the host with that text.
  std::function<Status()> setup;
  // Every page request. Called off the GUI thread; the reply may come later.
  std::function<void(PageRequest, PageReply)> page_request;
  // After the window `main` has gone; runs off the GUI thread, and the host
  // ends its loop only when it has returned.
  std::function<void()> window_destroyed;
  // A second launch of the program with the same data folder.
  std::function<void()> second_launch;
};

class Host {
 public:
  virtual ~Host() = default;
  // Runs until the last window has gone (or the server stops). The failure
  // is the host's own error text.
  virtual Status run(HostHooks hooks) = 0;
  // The window `main`, where the host has one.
  virtual bool has_main_window() = 0;
  // Brings `main` forward: unminimise, then focus. Failures are ignored.
  virtual void focus_main_window() = 0;
  // Destroys `main` without a close request; fails when the host refuses.
  virtual Status destroy_main_window() = 0;
  // Ends the host as closing its window ends it, without asking the page (a
  // stop signal cannot answer its leave guard): the window-destroyed hook
  // runs, then run() returns. Callable from any thread and any number of
  // times, also before run() has started; the first call counts.
  virtual void stop() = 0;
};

}  // namespace platform
