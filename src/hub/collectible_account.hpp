#pragma once
// The collectibles account command: connecting with a one-time code,
// disconnecting, and every other collectibles action with the session's
// token. It decides locally what needs no network and interprets only the
// reply of "connect".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/core_state.hpp"
#include "json/value.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"

namespace hub {

inline constexpr std::string_view MANUAL_CLAIMS_REFUSED =
    "Achievements unlock from game progress. Manual claims are no longer accepted.";
inline constexpr std::string_view COLLECTION_OFFLINE =
    "Enable online features in Settings to use cloud cards and trading.";
inline constexpr std::string_view CONNECT_CODE_INVALID =
    "Paste the one-time code from your signed-in collection page.";
inline constexpr std::string_view COLLECTION_NOT_CONNECTED = "Connect your collection account first.";
inline constexpr std::string_view COLLECTION_INTERRUPTED = "The collection connection was interrupted.";
inline constexpr std::string_view ACCOUNT_CONNECTION_INVALID = "The account connection was not valid.";

using CollectiblesSend = std::function<Result<json::Value>(
    const std::string& action, const json::Value& data, const std::optional<std::string>& token)>;

struct CollectibleServices {
  const platform::Clock* clock = nullptr;  // its monotonic reading dates the session
  CollectiblesSend send;                   // run on the blocking pool and awaited
  std::function<void(std::function<void()>)> detach;  // work nobody waits for
};

// The real request, the blocking pool and platform::play_clock().
CollectibleServices default_collectible_services();

Result<json::Value> collectible_request_body(const commands::SharedCore& store, std::string action,
                                             json::Value data,
                                             const CollectibleServices& services);

}  // namespace hub
