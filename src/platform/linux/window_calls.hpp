#pragma once
// The page's calls in the window, apart from the web view that carries
// them: each message the page posts ({"command":…,"args":…}, with "watch"
// for a polled read) is run through the page's request entry and answered
// once in the envelope of reply_envelope.hpp, whatever its work throws. The
// reply of a watched read is watched (watched_replies.hpp): when the state
// moves past it the page is told, by a "dorvo:reply-changed" event whose
// detail names the command and the newer version, and until then it answers
// its polls from its copy.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"
#include "platform/linux/reply_watcher.hpp"
#include "platform/linux/watched_replies.hpp"

namespace platform {

class WindowCalls {
 public:
  // Takes the envelope of a call's reply; called once, from any thread.
  using Answer = std::function<void(std::string envelope)>;
  // Runs a call's work (in the window: on its command thread).
  using Post = std::function<void(std::function<void()>)>;
  // Takes the script that tells the page; called from the watch's thread.
  using Tell = std::function<void(std::string script)>;

  // Once the host's hooks are known: the calls go to `page_request` on
  // `post`, and the watch starts, telling the page through `tell`.
  void start(std::function<void(PageRequest, PageReply)> page_request, Post post, Tell tell,
             std::chrono::milliseconds spacing = LOOK_SPACING);

  // One message text the page posted.
  void call(std::string_view message, Answer answer);

  // Ends the watch: nothing is told after it returns.
  void stop();

  // The page's request a message carries, or the envelope of its refusal.
  static std::optional<PageRequest> read_call(std::string_view message, std::string& refusal);

 private:
  std::function<void(PageRequest, PageReply)> page_request_;
  Post post_;
  WatchedReplies watched_;
  std::unique_ptr<ReplyWatcher> watcher_;
};

// The script that tells the page that `command`'s copy no longer answers.
std::string reply_changed_script(const std::string& command, std::uint64_t version);

}  // namespace platform
