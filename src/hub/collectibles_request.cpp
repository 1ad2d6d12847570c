#include "hub/collectibles_request.hpp"

#include <algorithm>
#include <array>

#include "hub/web_service.hpp"
#include "json/key_order.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace hub {
namespace {

constexpr std::array<std::string_view, 11> ACTIONS{
    "drop",    "craft",   "offer",    "accept",     "cancel",       "connect",
    "decline", "trading", "snapshot", "disconnect", "progress-sync"};

std::string_view failure_text(WebFailure failure) {
  switch (failure) {
    case WebFailure::no_client: return COLLECTION_CONNECTION_UNAVAILABLE;
    case WebFailure::no_reply: return COLLECTION_UNREACHABLE;
    case WebFailure::too_large: return COLLECTION_TOO_LARGE;
    case WebFailure::refused:
    case WebFailure::unreadable: return COLLECTION_UNREADABLE;
  }
  return COLLECTION_UNREADABLE;
}

}  // namespace

bool is_collectibles_action(std::string_view action) {
  return std::ranges::find(ACTIONS, action) != ACTIONS.end();
}

Result<json::Value> send_collectibles_request(std::string_view action, const json::Value& data,
                                              const std::optional<std::string>& session_token) {
  if (!is_collectibles_action(action)) return fail(std::string(UNKNOWN_COLLECTION_ACTION));
  auto body = json::write(json::with_sorted_keys(data), json::Form::compact);
  if (!body) return fail(std::string(COLLECTION_REQUEST_INVALID));
  if (body->size() > MAX_COLLECTIBLES_BODY_BYTES)
    return fail(std::string(COLLECTION_REQUEST_TOO_LARGE));

  const auto settings = web_service_settings();
  WebRequest request;
  request.url = settings.origin + "/api/collectibles/" + std::string(action);
  request.timeout = settings.collectibles_timeout;
  request.session_token = session_token;
  if (action != "snapshot") {
    request.method = "POST";
    request.json_body = std::move(*body);
  }
  request.body_limit = [](long, const platform::http::Headers&) -> std::optional<std::size_t> {
    return MAX_COLLECTIBLES_REPLY_BYTES;
  };

  auto reply = exchange(request);
  if (!reply) return fail(std::string(failure_text(reply.error())));
  auto parsed = json::parse(reply->body, json::DuplicateKeys::later_wins);
  if (!parsed) return fail(std::string(COLLECTION_UNEXPECTED));
  auto value = json::with_sorted_keys(*parsed);
  if (reply->status >= 200 && reply->status <= 299) return value;
  if (value.is_object())
    if (const auto error = value.find("error"); error != value.end() && error->is_string())
      return fail(error->get<std::string>());
  return fail(std::string(COLLECTION_FAILED));
}

}  // namespace hub
