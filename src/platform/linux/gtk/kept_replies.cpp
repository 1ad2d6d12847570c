/*
 * Answers a polled command with a bare tag when the caller already holds the latest text, else
 * with the text and a fresh tag.
 */
#include "platform/linux/gtk/kept_replies.hpp"

#include <utility>

namespace platform::gtk {

std::string KeptReplies::reply(const std::string& command, std::uint64_t held, std::string value) {
  auto& kept = kept_[command];
  if (held != 0 && held == kept.tag && value == kept.value)
    return "{\"kept\":" + std::to_string(held) + "}";
  kept.tag = ++last_tag_;
  std::string envelope;
  envelope.reserve(value.size() + 32);
  // Spliced in unescaped, so `value` must already be JSON.
  envelope.append("{\"ok\":").append(value);
  envelope.append(",\"kept\":").append(std::to_string(kept.tag)).append("}");
  kept.value = std::move(value);
  return envelope;
}

}  // namespace platform::gtk
