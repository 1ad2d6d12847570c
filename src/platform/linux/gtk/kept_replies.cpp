#include "platform/linux/gtk/kept_replies.hpp"

#include <utility>

namespace platform::gtk {

std::string KeptReplies::reply(const std::string& command, std::uint64_t held,
                               std::string envelope) {
  auto& kept = kept_[command];
  if (held != 0 && held == kept.tag && envelope == kept.envelope)
    return "{\"kept\":" + std::to_string(kept.tag) + "}";
  kept.tag = ++last_tag_;
  kept.envelope = envelope;
  // The envelope ends with its closing brace; the tag goes in before it.
  envelope.pop_back();
  envelope += ",\"kept\":" + std::to_string(kept.tag) + "}";
  return envelope;
}

}  // namespace platform::gtk
