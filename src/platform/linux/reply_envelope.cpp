#include "platform/linux/reply_envelope.hpp"

#include "json/writer.hpp"
#include "runtime/state_version.hpp"

namespace platform {

std::uint64_t reply_version(const Result<runtime::ReplyText>& reply) {
  return reply && reply->version != 0 ? reply->version : runtime::state_version();
}

std::string reply_envelope(const Result<runtime::ReplyText>& reply,
                           std::optional<std::uint64_t> page_holds) {
  const std::string version = ",\"version\":" + std::to_string(reply_version(reply)) + "}";
  if (!reply) {
    json::Value wrapped = json::Value::object();
    wrapped["error"] = reply.error();
    auto text = json::write(wrapped, json::Form::compact)
                    .value_or(R"({"error":"The reply could not be written."})");
    text.pop_back();
    return text + version;
  }
  const bool held = page_holds && reply->held != 0;
  if (held && *page_holds == reply->held)
    return "{\"kept\":" + std::to_string(reply->held) + version;
  std::string envelope;
  envelope.reserve(reply->str().size() + 64);
  envelope.append("{\"ok\":").append(reply->str());
  if (held) envelope.append(",\"kept\":").append(std::to_string(reply->held));
  return envelope.append(version);
}

}  // namespace platform
