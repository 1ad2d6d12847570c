#include "hub/community_request.hpp"

#include "core/core.hpp"
#include "hub/community_query.hpp"
#include "hub/web_service.hpp"
#include "json/key_order.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "platform/url.hpp"
#include "text/base64.hpp"

namespace hub {
namespace {

bool is_image_action(std::string_view area, std::string_view action) {
  return (area == "hub" && action == "avatar") ||
         ((area == "creators" || area == "curators") && action == "media");
}

std::size_t image_limit(std::string_view area) {
  return area == "hub" ? MAX_AVATAR_REPLY_BYTES : MAX_MEDIA_REPLY_BYTES;
}

bool is_success(long status) { return status >= 200 && status <= 299; }

// The members of objects sorted by key at every depth, written without space.
std::optional<std::string> canonical_compact(const json::Value& value) {
  auto text = json::write(json::with_sorted_keys(value), json::Form::compact);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::string_view failure_text(WebFailure failure) {
  switch (failure) {
    case WebFailure::no_client: return COMMUNITY_CONNECTION_UNAVAILABLE;
    case WebFailure::no_reply: return COMMUNITY_UNREACHABLE;
    case WebFailure::refused: return COMMUNITY_UNEXPECTED_IMAGE;
    case WebFailure::unreadable: return COMMUNITY_UNREADABLE;
    case WebFailure::too_large: return COMMUNITY_TOO_LARGE;
  }
  return COMMUNITY_UNREADABLE;
}

}  // namespace

Result<std::optional<std::string>> read_community_session(const commands::SharedCore& store,
                                                          const platform::Clock& clock) {
  auto core = TRY(store->lock());
  if (core->preferences.document->settings.offline) return fail(std::string(COMMUNITY_OFFLINE));
  auto& session = core->community_session;
  if (!session) return std::optional<std::string>();
  if (clock.monotonic_now() < session->expires_at) return std::optional<std::string>(session->token);
  session.reset();
  return std::optional<std::string>();
}

Result<json::Value> send_community_request(std::string_view area, std::string_view action,
                                           std::string_view method, const json::Value& data,
                                           const std::optional<std::string>& session_token,
                                           std::size_t body_limit) {
  const auto body = data.is_object() ? canonical_compact(data) : std::nullopt;
  if (!body || body->size() > body_limit) return fail(std::string(COMMUNITY_REQUEST_INVALID));

  const auto settings = web_service_settings();
  auto url = platform::parse_url(settings.origin + "/api/" + std::string(area) + "/" +
                                 std::string(action));
  if (!url) return fail(std::string(COMMUNITY_ADDRESS_UNAVAILABLE));

  WebRequest request;
  request.timeout = settings.community_timeout;
  request.session_token = session_token;
  if (method == "PUT" || method == "POST") {
    request.method = std::string(method);
    request.json_body = *body;
  } else {
    const std::string query = TRY(community_query(area, data));
    if (!query.empty()) url->query = query;
  }
  request.url = url->text();
  const bool image_action = request.method == "GET" && is_image_action(area, action);
  bool image_reply = false;
  request.body_limit = [&](long status, const platform::http::Headers& headers)
      -> std::optional<std::size_t> {
    image_reply = image_action && is_success(status);
    if (!image_reply) return MAX_COMMUNITY_REPLY_BYTES;
    for (const auto& [name, value] : headers)
      if (name == "content-type") {
        if (value != "image/webp") return std::nullopt;
        return image_limit(area);
      }
    return std::nullopt;
  };

  auto reply = exchange(request);
  if (!reply) return fail(std::string(failure_text(reply.error())));
  if (image_reply)
    return json::Value::object({{"dataUrl", "data:image/webp;base64," + runtime::base64(reply->body)}});

  auto parsed = json::parse(reply->body, json::DuplicateKeys::later_wins);
  if (!parsed) return fail(std::string(COMMUNITY_UNEXPECTED));
  auto value = json::with_sorted_keys(*parsed);
  if (is_success(reply->status)) return value;
  return fail(build_community_error(area, static_cast<std::uint16_t>(reply->status), value));
}

std::string build_community_error(std::string_view area, std::uint16_t status,
                                  const json::Value& reply) {
  auto text_member = [&](const char* name) -> std::optional<std::string> {
    if (!reply.is_object()) return std::nullopt;
    const auto found = reply.find(name);
    if (found == reply.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  std::string message = text_member("error").value_or(std::string(COMMUNITY_FAILED));
  if (area != "friends" && area != "messages" && area != "creators" && area != "curators")
    return message;
  json::Value error = json::Value::object();
  json::append_member(error, "code", text_member("code").value_or("request_failed"));
  json::append_member(error, "message", std::move(message));
  json::append_member(error, "status", status);
  auto text = json::write(error, json::Form::compact);
  return text ? std::move(*text) : std::string(COMMUNITY_FAILED);
}

}  // namespace hub
