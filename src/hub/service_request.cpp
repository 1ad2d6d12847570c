/*
 * Holds the steps around an exchange: writing data in one fixed member order, wording a failure,
 * and parsing the reply. A reply with status 500 still counts as a success of the exchange, so
 * callers must test the status themselves.
 */
#include "hub/service_request.hpp"

#include "json/key_order.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace hub {
namespace {

std::string_view failure_text(WebFailure failure, const AreaTexts& texts) {
  switch (failure) {
    case WebFailure::no_client:
      return texts.connection_unavailable;
    case WebFailure::no_reply:
      return texts.unreachable;
    case WebFailure::refused:
      return texts.refused;
    case WebFailure::unreadable:
      return texts.unreadable;
    case WebFailure::too_large:
      return texts.too_large;
  }
  // Reached only by a value that is none of the enumerators, since each of those returns above.
  return texts.unreadable;
}

}  // namespace

// Sorting first makes equal data give equal text: {"b":1,"a":2} is written as {"a":2,"b":1}.
std::optional<std::string> sorted_compact(const json::Value& value) {
  auto text = json::write(json::with_sorted_keys(value), json::Form::compact);
  if (!text) return std::nullopt;
  return std::move(*text);
}

Result<WebReply> send_to_area(const WebRequest& request, const AreaTexts& texts) {
  auto reply = exchange(request);
  if (!reply) return fail(std::string(failure_text(reply.error(), texts)));
  return std::move(*reply);
}

Result<json::Value> read_sorted_reply(const WebReply& reply, const AreaTexts& texts) {
  auto parsed = json::parse(reply.body, json::DuplicateKeys::later_wins);
  if (!parsed) return fail(std::string(texts.unexpected));
  return json::with_sorted_keys(*parsed);
}

bool is_success_status(long status) {
  return status >= 200 && status <= 299;
}

// A missing member, a member of another type and a value that is no object all give none, so
// callers can supply a default with value_or.
std::optional<std::string> text_member(const json::Value& value, const char* name) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(name);
  if (found == value.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace hub
