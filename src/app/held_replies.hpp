#pragma once
// The replies of the commands the page polls (`snapshot` every 1.5 s,
// `launcher_update_status` every 2 s), held for both hosts with the state
// version they were made at. While the version has not moved, a poll gets
// the held text and the command does not run; once it has moved, the command
// runs again, and a text equal to the held one keeps the held one's number,
// so a page that holds it is answered with the number alone and neither
// parses nor renders anything.
//
// A reply is held per command and arguments, as the page keeps its copies.
// A state read with releases shows all that one without them shows (the page
// keeps its release map when a reply has none), so while it stands a page
// that holds it is answered for a read without them by its number too, and
// so it is after the version moved while a read without them made anew shows
// the same: the full read after a command serves the polls after it, and one
// command costs the page one state reply.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"
#include "runtime/reply_text.hpp"

namespace app {

// `snapshot` and `launcher_update_status`.
bool is_held_command(std::string_view command);

class HeldReplies {
 public:
  // The held reply to the request while the state is still at `version`:
  // the one the page holds (`request.holds`) when it answers the request,
  // else the one held for the request itself.
  std::optional<runtime::ReplyText> current(const platform::PageRequest& request,
                                            std::uint64_t version);

  // The reply `made` from the state at `version` or later (read before the
  // command ran), stamped with that version and its held number: the held
  // one's when the text is the same, else a new one. A reply that comes
  // back after a newer one was held is handed on without a number.
  runtime::ReplyText hold(const platform::PageRequest& request, std::uint64_t version,
                          runtime::ReplyText made);

 private:
  struct Held {
    std::string key;  // the command and its arguments
    bool full_state;  // a state read with releases
    runtime::ReplyText text;
    // A state read with releases: the newest version at which a read without them was found
    // to show the same, so the page's copy answers those reads at it (not reads with releases,
    // which may have changed meanwhile).
    std::uint64_t lean_version = 0;
  };
  Held* find(const std::string& key);
  // The held reply the page names in `request.holds`, when it answers the request.
  Held* page_copy(const platform::PageRequest& request, const std::string& key);

  std::mutex mutex_;
  // A few requests: each polled command with the arguments the page sends.
  std::deque<Held> held_;
  std::uint64_t last_number_ = 0;
};

// The one holder the program's hosts share.
HeldReplies& held_replies();

}  // namespace app
