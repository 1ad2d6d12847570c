#pragma once
// The one routine that talks to the web service's collectibles area: the
// account command, its background disconnect and the synchronisation of
// automatic unlocks all send through it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "hub/web_service.hpp"
#include "json/value.hpp"
#include "runtime/result.hpp"

namespace hub {

inline constexpr std::size_t MAX_COLLECTIBLES_BODY_BYTES = 12'000;
inline constexpr std::size_t MAX_COLLECTIBLES_REPLY_BYTES = 524'288;
inline constexpr std::uint64_t COLLECTIBLES_TIMEOUT_SECS = 25;

inline constexpr std::string_view UNKNOWN_COLLECTION_ACTION = "Unknown collection action.";
inline constexpr std::string_view COLLECTION_REQUEST_INVALID = "Invalid collection request.";
inline constexpr std::string_view COLLECTION_REQUEST_TOO_LARGE = "Collection request is too large.";
inline constexpr std::string_view COLLECTION_CONNECTION_UNAVAILABLE =
    "Could not open the collection connection.";
inline constexpr std::string_view COLLECTION_UNREACHABLE =
    "Could not reach your cloud collection. Your local achievements are kept.";
inline constexpr std::string_view COLLECTION_UNREADABLE = "Could not read the collection response.";
inline constexpr std::string_view COLLECTION_TOO_LARGE = "The collection response was too large.";
inline constexpr std::string_view COLLECTION_UNEXPECTED =
    "The collection service returned an unexpected response.";
inline constexpr std::string_view COLLECTION_FAILED = "The collection request failed.";

// The eleven actions the service's collectibles area takes (exact case).
bool is_collectibles_action(std::string_view action);

// Blocking; never called with the Core lock held. GET for "snapshot" (no
// body, though the data still counts against the limit), POST with the
// data as compact JSON otherwise; the session header when a token is given.
// The JSON reply (objects with sorted members) or a failure text.
Result<json::Value> send_collectibles_request(std::string_view action, const json::Value& data,
                                              const std::optional<std::string>& session_token);

// A reply as send_collectibles_request reads it: the value (objects
// with sorted members) of a status in 200..299, else the reply's `error`
// text or COLLECTION_FAILED.
Result<json::Value> read_collectibles_reply(const WebReply& reply);

}  // namespace hub
