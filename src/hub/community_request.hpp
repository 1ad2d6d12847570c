#pragma once
// The one road of the community areas to the web service: the gate that
// admits a command (offline mode, the session), and the request that checks
// the page's data, builds the address and the query or body, sends it and
// bounds and checks the reply.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "commands/core_state.hpp"
#include "hub/web_service.hpp"
#include "json/value.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"

namespace hub {

inline constexpr std::string_view COMMUNITY_OFFLINE =
    "Turn off offline mode in Settings to use community features.";
inline constexpr std::string_view COMMUNITY_REQUEST_INVALID =
    "The community request is too large or invalid.";
inline constexpr std::string_view COMMUNITY_CONNECTION_UNAVAILABLE =
    "Could not open the community connection.";
inline constexpr std::string_view COMMUNITY_ADDRESS_UNAVAILABLE = "Community address unavailable.";
inline constexpr std::string_view COMMUNITY_UNREACHABLE =
    "Could not reach community profiles. Your unsaved draft is kept in this window.";
inline constexpr std::string_view COMMUNITY_UNEXPECTED_IMAGE =
    "The community service returned an unexpected image.";
inline constexpr std::string_view COMMUNITY_UNREADABLE = "Could not read the community response.";
inline constexpr std::string_view COMMUNITY_TOO_LARGE = "The community response was too large.";
inline constexpr std::string_view COMMUNITY_UNEXPECTED =
    "The community service returned an unexpected response.";
inline constexpr std::string_view COMMUNITY_FAILED = "The community request failed.";

inline constexpr std::size_t MAX_AVATAR_REPLY_BYTES = 65'536;
inline constexpr std::size_t MAX_MEDIA_REPLY_BYTES = 262'144;
inline constexpr std::size_t MAX_COMMUNITY_REPLY_BYTES = 524'288;

// Under the Core lock: "Library busy.", COMMUNITY_OFFLINE, or a copy of the
// session token while the session has not expired on `clock`'s monotonic
// reading. An expired session is removed (nothing is written).
Result<std::optional<std::string>> read_community_session(const commands::SharedCore& store,
                                                          const platform::Clock& clock);

// Blocking; holds no lock. The JSON reply (objects with sorted members), an
// image reply as {"dataUrl": "data:image/webp;base64,..."}, or a failure text.
Result<json::Value> send_community_request(std::string_view area, std::string_view action,
                                           std::string_view method, const json::Value& data,
                                           const std::optional<std::string>& session_token,
                                           std::size_t body_limit);

// A JSON reply read as send_community_request reads it: the value
// (objects with sorted members) of a status in 200..299, else the failure
// text build_community_error makes of it.
Result<json::Value> read_community_reply(std::string_view area, const WebReply& reply);

// The failure text of a JSON reply outside 200..299: the reply's `error`
// (or COMMUNITY_FAILED) in "hub" and "forums"; elsewhere the compact JSON of
// {"code", "message", "status"} with the reply's `code` or "request_failed".
std::string build_community_error(std::string_view area, std::uint16_t status,
                                  const json::Value& reply);

}  // namespace hub
