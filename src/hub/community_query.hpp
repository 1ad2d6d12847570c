#pragma once
// The query of a community GET: the area's allow-list, in its order, with
// the values' byte caps. Pure, so the tables can be tested without a server.
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "runtime/result.hpp"

namespace hub {

inline constexpr std::string_view SEARCH_TOO_LONG = "That search is too long.";

// "view=all&q=a+b", or empty when no listed key has a usable value. Text
// values are sent as they are (an empty text too); in "messages" a number
// under `before` or `after` is sent as its JSON text; every other value and
// every unlisted key is left out. A value over its cap (`q` 320 bytes,
// `after` 256, any other 160) fails with SEARCH_TOO_LONG.
Result<std::string> community_query(std::string_view area, const json::Value& data);

}  // namespace hub
