#pragma once
// The page's calls in the window. Only the app's own page may call; each
// call runs on the command thread and its reply goes back on the GTK thread
// in the envelope of reply_envelope.hpp. A polled command's reply is
// watched (reply_watcher.hpp), so the page answers its polls from its copy
// until the host tells it, by a "dorvo:reply-changed" event, that the copy
// no longer answers.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"
#include "platform/linux/gtk/command_thread.hpp"
#include "platform/linux/reply_watcher.hpp"
#include "platform/linux/watched_replies.hpp"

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

  // Ends the watch: no look runs after it returns.
  void stop();

 private:
  struct Call {
    PageRequest request;  // with the held number the page sent
  };
  std::optional<Call> read_call(JSCValue* value, std::string& refusal) const;
  void run(Call call, WebKitScriptMessageReply* reply, JSCContext* js);

  CommandThread& commands_;
  std::function<void(PageRequest, PageReply)> page_request_;
  WatchedReplies watched_;
  std::unique_ptr<ReplyWatcher> watcher_;
};

}  // namespace platform::gtk
