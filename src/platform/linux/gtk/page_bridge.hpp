#pragma once
// The page's calls in the window, as WebKit carries them: only the app's
// own page may call; each call runs on the command thread
// (window_calls.hpp) and its reply goes back on the GTK thread.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/host.hpp"
#include "platform/linux/gtk/command_thread.hpp"
#include "platform/linux/window_calls.hpp"

namespace platform::gtk {

// Where the app's own pages are served; only they may call.
inline constexpr std::string_view PAGE_PREFIX = "dorvo://localhost/";

class PageBridge {
 public:
  using Evaluate = std::function<void(const std::string& script)>;  // on the GTK thread

  explicit PageBridge(CommandThread& commands) : commands_(commands) {}

  // Once the host's hooks are known: the calls go to `page_request`, and
  // the watch starts, telling the page through `evaluate`.
  void start(std::function<void(PageRequest, PageReply)> page_request, Evaluate evaluate);

  // One message of the page at `page_uri` (none: the view is gone);
  // `window_shown` answers the page's question whether the window shows.
  void receive(const char* page_uri, JSCValue* value, WebKitScriptMessageReply* reply,
               bool window_shown);

  // Ends the watch: nothing is told after it returns.
  void stop();

 private:
  CommandThread& commands_;
  WindowCalls calls_;
};

}  // namespace platform::gtk
