/*
 * Builds the JSON text of a reply by joining strings, so the value in a successful reply must
 * already be valid JSON: it goes in unescaped.
 */
#include "platform/linux/reply_envelope.hpp"

#include "json/writer.hpp"
#include "runtime/state_version.hpp"

namespace platform {

std::uint64_t reply_version(const Result<runtime::ReplyText>& reply) {
  return reply && reply->version != 0 ? reply->version : runtime::state_version();
}

std::string reply_envelope(const Result<runtime::ReplyText>& reply) {
  const std::string version = ",\"version\":" + std::to_string(reply_version(reply)) + "}";
  if (!reply) {
    json::Value wrapped = json::Value::object();
    wrapped["error"] = reply.error();
    auto text = json::write(wrapped, json::Form::compact)
                    .value_or(R"({"error":"The reply could not be written."})");
    // Drops the closing brace so the version can follow: {"error":"x"} becomes
    // {"error":"x","version":7}. The fallback text must therefore end in a brace too.
    text.pop_back();
    return text + version;
  }
  std::string envelope;
  envelope.reserve(reply->str().size() + 32);
  return envelope.append("{\"ok\":").append(reply->str()).append(version);
}

}  // namespace platform
