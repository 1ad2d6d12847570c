#pragma once
// The six community areas: which actions each accepts, the method of each
// action and the area's body limit. The service's replies pass through.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "runtime/result.hpp"

namespace hub {

// Blocking: one request to the area, or the area's unknown-action text
// (checked before the data). Run on the blocking pool.
using AreaFunction = Result<json::Value> (*)(const std::string& action, const json::Value& data,
                                             const std::optional<std::string>& session_token);

Result<json::Value> send_hub_action(const std::string& action, const json::Value& data,
                                    const std::optional<std::string>& session_token);
Result<json::Value> send_forums_action(const std::string& action, const json::Value& data,
                                       const std::optional<std::string>& session_token);
Result<json::Value> send_friends_action(const std::string& action, const json::Value& data,
                                        const std::optional<std::string>& session_token);
Result<json::Value> send_messages_action(const std::string& action, const json::Value& data,
                                         const std::optional<std::string>& session_token);
Result<json::Value> send_creators_action(const std::string& action, const json::Value& data,
                                         const std::optional<std::string>& session_token);
Result<json::Value> send_curators_action(const std::string& action, const json::Value& data,
                                         const std::optional<std::string>& session_token);

// What an area makes of an action before anything is sent: its method and
// the body limit, or none for an action the area does not know.
struct AreaRoute {
  std::string_view method;
  std::size_t body_limit = 0;
};
std::optional<AreaRoute> route_area_action(std::string_view area, std::string_view action,
                                           const json::Value& data);

}  // namespace hub
