#include "platform/linux/kept_replies.hpp"

#include <utility>

namespace platform {

std::string KeptReplies::reply(const std::string& command, std::uint64_t held,
                               runtime::ReplyText value, std::optional<std::uint64_t> watch) {
  const std::string watched = watch ? ",\"watch\":" + std::to_string(*watch) : std::string();
  auto& kept = kept_[command];
  const bool same =
      kept.tag != 0 && (value.same_text(kept.value) || value.str() == kept.value.str());
  if (same && held == kept.tag) return "{\"kept\":" + std::to_string(held) + watched + "}";
  // The same text keeps its tag for a page that holds another one (a reload,
  // or a second browser tab on the loopback host), so that two pages polling
  // in turn both come to hold it rather than each displacing the other's.
  if (!same) kept.tag = ++last_tag_;
  std::string envelope;
  envelope.reserve(value.str().size() + 64);
  envelope.append("{\"ok\":").append(value.str());
  envelope.append(",\"kept\":").append(std::to_string(kept.tag)).append(watched).append("}");
  if (!same) kept.value = std::move(value);
  return envelope;
}

}  // namespace platform
