#pragma once
// The replies the page keeps: for a command the page polls, it sends with
// each call the tag of the reply it holds, and a reply whose text is the
// same as the one behind that tag goes back as the tag alone,
// {"kept":N}, rather than as megabytes of the same text again. A new text
// goes with a new tag: {"ok":…,"kept":N}. The desktop host adds the reply's
// watch number to both, "watch":W (watched_replies.hpp). Both hosts use it: the desktop
// host on its GTK thread, the loopback host on its event thread; each reads
// and changes its own on that one thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "runtime/reply_text.hpp"

namespace platform {

class KeptReplies {
 public:
  // The envelope for `value`, the command's reply as written; `held` is
  // the tag the page sent (0 when it holds none). The text kept is `value`
  // itself, never a copy: a command that hands out the same text again is
  // known by its address, and only another text is compared byte by byte.
  // A `watch` number goes into either envelope.
  std::string reply(const std::string& command, std::uint64_t held, runtime::ReplyText value,
                    std::optional<std::uint64_t> watch = std::nullopt);

 private:
  struct Kept {
    std::uint64_t tag = 0;
    runtime::ReplyText value;
  };
  std::map<std::string, Kept> kept_;
  std::uint64_t last_tag_ = 0;
};

}  // namespace platform
