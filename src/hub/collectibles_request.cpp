/*
 * Checks a collectibles action and its body, sends one request to the web service and turns the
 * reply into a value or a failure text. Both checks come before the request is built, so a refused
 * action or an oversized body never reaches the network. The reply is interpreted by a separate
 * function that needs no connection.
 */
#include "hub/collectibles_request.hpp"

#include <algorithm>
#include <array>

#include "hub/service_request.hpp"
#include "hub/web_service.hpp"

namespace hub {
namespace {

// The position in this list has no meaning; an action is accepted if it equals an entry.
constexpr std::array<std::string_view, 11> ACTIONS{
    "drop",    "craft",   "offer",    "accept",     "cancel",       "connect",
    "decline", "trading", "snapshot", "disconnect", "progress-sync"};

// Every reply is read up to the limit, so none is refused unread.
constexpr AreaTexts COLLECTION_TEXTS{COLLECTION_CONNECTION_UNAVAILABLE,
                                     COLLECTION_UNREACHABLE,
                                     COLLECTION_UNREADABLE,
                                     COLLECTION_UNREADABLE,
                                     COLLECTION_TOO_LARGE,
                                     COLLECTION_UNEXPECTED};

}  // namespace

bool is_collectibles_action(std::string_view action) {
  return std::ranges::find(ACTIONS, action) != ACTIONS.end();
}

Result<json::Value> send_collectibles_request(std::string_view action, const json::Value& data,
                                              const std::optional<std::string>& session_token) {
  // The name becomes part of the URL path below, so only listed names may pass.
  if (!is_collectibles_action(action)) return fail(std::string(UNKNOWN_COLLECTION_ACTION));
  auto body = sorted_compact(data);
  if (!body) return fail(std::string(COLLECTION_REQUEST_INVALID));
  // A body of exactly 12,000 bytes is accepted and one of 12,001 is refused.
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
  // The limit ignores status and headers, so an error reply may be as long as a successful one.
  request.body_limit = [](long, const platform::http::Headers&) -> std::optional<std::size_t> {
    return MAX_COLLECTIBLES_REPLY_BYTES;
  };

  const auto reply = TRY(send_to_area(request, COLLECTION_TEXTS));
  return read_collectibles_reply(reply);
}

Result<json::Value> read_collectibles_reply(const WebReply& reply) {
  // The body is parsed before the status is looked at, because a failing status may carry its text
  // in "error". A body that cannot be parsed therefore gives the reading failure, whatever the
  // status.
  auto value = TRY(read_sorted_reply(reply, COLLECTION_TEXTS));
  if (is_success_status(reply.status)) return value;
  return fail(text_member(value, "error").value_or(std::string(COLLECTION_FAILED)));
}

}  // namespace hub
