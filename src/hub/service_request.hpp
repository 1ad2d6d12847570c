#pragma once
// The steps every area of the web service takes around one exchange: the
// request body in its compact form with sorted members, the failure of the
// exchange said in the area's own words, and the reply read as JSON.
#include <optional>
#include <string>
#include <string_view>

#include "hub/web_service.hpp"
#include "json/value.hpp"
#include "runtime/result.hpp"

namespace hub {

// What one area says for each way an exchange can fail, in this order.
struct AreaTexts {
  std::string_view connection_unavailable;  // WebFailure::no_client
  std::string_view unreachable;             // WebFailure::no_reply
  std::string_view refused;                 // WebFailure::refused
  std::string_view unreadable;              // WebFailure::unreadable
  std::string_view too_large;               // WebFailure::too_large
  std::string_view unexpected;              // a reply body that is not JSON
};

// The members of objects sorted by key at every depth, written without
// space; none when the value cannot be written.
std::optional<std::string> sorted_compact(const json::Value& value);

// Blocking. The reply, or the area's text for the failure.
Result<WebReply> send_to_area(const WebRequest& request, const AreaTexts& texts);

// The reply body as JSON (a repeated key: the later member counts), objects
// with sorted members at every depth; `texts.unexpected` when it does not read.
Result<json::Value> read_sorted_reply(const WebReply& reply, const AreaTexts& texts);

bool is_success_status(long status);

// The string member `name` of an object, or none.
std::optional<std::string> text_member(const json::Value& value, const char* name);

}  // namespace hub
