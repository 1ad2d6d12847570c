#pragma once
// The replies the page keeps: for a command the page polls, it sends with
// each call the tag of the reply it holds, and a reply whose text is the
// same as the one behind that tag goes back as the tag alone,
// {"kept":N}, rather than as megabytes of the same text again. A new text
// goes with a new tag: {"ok":…,"kept":N}. Both hosts use it: the desktop
// host on its GTK thread, the loopback host on its event thread; each reads
// and changes its own on that one thread only.
#include <cstdint>
#include <map>
#include <string>

namespace platform {

class KeptReplies {
 public:
  // The envelope for `value`, the command's reply as written; `held` is
  // the tag the page sent (0 when it holds none).
  std::string reply(const std::string& command, std::uint64_t held, std::string value);

 private:
  struct Kept {
    std::uint64_t tag = 0;
    std::string value;
  };
  std::map<std::string, Kept> kept_;
  std::uint64_t last_tag_ = 0;
};

}  // namespace platform
