/*
 * Supplies the session token under the Core lock, and carries a page's data to the web service and
 * back without that lock. The data is serialised and measured for every method, then travels as
 * the body of a PUT or POST and otherwise as the query. A callback decides from the reply's status
 * and headers how much body may arrive and whether it counts as an image. That decision is read
 * again after the exchange to choose between a data URL and the JSON reading, where a status
 * outside 200 to 299 becomes a failure text.
 */
#include "hub/community_request.hpp"

#include "core/core.hpp"
#include "core/offline_mode.hpp"
#include "hub/community_query.hpp"
#include "hub/service_request.hpp"
#include "hub/web_service.hpp"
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

// A refused reply is an image reply of the wrong type.
constexpr AreaTexts COMMUNITY_TEXTS{COMMUNITY_CONNECTION_UNAVAILABLE,
                                    COMMUNITY_UNREACHABLE,
                                    COMMUNITY_UNEXPECTED_IMAGE,
                                    COMMUNITY_UNREADABLE,
                                    COMMUNITY_TOO_LARGE,
                                    COMMUNITY_UNEXPECTED};

}  // namespace

// Offline mode is tested before the session, so it wins even while a valid token is held. Having
// no session is a success without a token, which a caller must tell apart from a failure.
Result<std::optional<std::string>> read_community_session(const commands::SharedCore& store,
                                                          const platform::Clock& clock) {
  auto core = TRY(store->lock());
  if (core::offline_mode(*core)) return fail(std::string(COMMUNITY_OFFLINE));
  auto& session = core->community_session;
  if (!session) return std::optional<std::string>();
  // The comparison is strict: at the very instant of expires_at the session is already over.
  if (clock.monotonic_now() < (*session)->expires_at)
    return std::optional<std::string>((*session)->token);
  session = std::nullopt;
  return std::optional<std::string>();
}

Result<json::Value> send_community_request(std::string_view area, std::string_view action,
                                           std::string_view method, const json::Value& data,
                                           const std::optional<std::string>& session_token,
                                           std::size_t body_limit) {
  // This applies to a GET too, although it sends no body, so body_limit bounds the data whatever
  // the method. Data that is not an object fails here, so community_query below receives an
  // object.
  const auto body = data.is_object() ? sorted_compact(data) : std::nullopt;
  if (!body || body->size() > body_limit) return fail(std::string(COMMUNITY_REQUEST_INVALID));

  const auto settings = web_service_settings();
  auto url = platform::parse_url(settings.origin + "/api/" + std::string(area) + "/" +
                                 std::string(action));
  if (!url) return fail(std::string(COMMUNITY_ADDRESS_UNAVAILABLE));

  WebRequest request;
  request.timeout = settings.community_timeout;
  request.session_token = session_token;
  // Any other method text leaves request.method at its default, so the request goes out as a GET.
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
  // The lambda refers to locals of this function, so it must not be kept beyond this call;
  // send_to_area has finished with it when it returns.
  request.body_limit = [&](long status,
                           const platform::http::Headers& headers) -> std::optional<std::size_t> {
    // An avatar request answered with 404 is not an image reply: it gets the JSON limit, and its
    // error text can still be read.
    image_reply = image_action && is_success_status(status);
    if (!image_reply) return MAX_COMMUNITY_REPLY_BYTES;
    for (const auto& [name, value] : headers)
      if (name == "content-type") {
        // The value must match exactly, so a content type with a parameter after it is refused.
        // The first content-type header decides, its name compared in lower case.
        if (value != "image/webp") return std::nullopt;
        return image_limit(area);
      }
    // A successful image reply that names no content type is refused as well.
    return std::nullopt;
  };

  const auto reply = TRY(send_to_area(request, COMMUNITY_TEXTS));
  if (image_reply)
    return json::Value::object({{"dataUrl", "data:image/webp;base64," + text::base64(reply.body)}});

  return read_community_reply(area, reply);
}

Result<json::Value> read_community_reply(std::string_view area, const WebReply& reply) {
  // The body is parsed before the status is looked at, so a 502 with an HTML page fails with the
  // unexpected-response text and its status is not reported.
  auto value = TRY(read_sorted_reply(reply, COMMUNITY_TEXTS));
  if (is_success_status(reply.status)) return value;
  return fail(build_community_error(area, static_cast<std::uint16_t>(reply.status), value));
}

std::string build_community_error(std::string_view area, std::uint16_t status,
                                  const json::Value& reply) {
  std::string message = text_member(reply, "error").value_or(std::string(COMMUNITY_FAILED));
  if (area != "friends" && area != "messages" && area != "creators" && area != "curators")
    return message;
  // A 404 in "friends" with {"error":"Gone."} becomes
  // {"code":"request_failed","message":"Gone.","status":404}.
  json::Value error = json::Value::object();
  json::append_member(error, "code", text_member(reply, "code").value_or("request_failed"));
  json::append_member(error, "message", std::move(message));
  json::append_member(error, "status", status);
  auto text = json::write(error, json::Form::compact);
  return text ? std::move(*text) : std::string(COMMUNITY_FAILED);
}

}  // namespace hub
