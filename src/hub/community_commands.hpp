#pragma once
// The six community area commands share one body: the gate, then the area
// function on the blocking pool.
#include <optional>
#include <string>
#include <string_view>

#include "commands/core_state.hpp"
#include "hub/community_areas.hpp"
#include "json/value.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"

namespace hub {

struct AreaCommand {
  std::string_view name;  // "hub_request", ...
  AreaFunction send;
  std::string_view interruption_text;
};

// The gate's failure, the area function's result, or the command's
// interruption text when the blocking work ends without one.
Result<json::Value> community_command_body(const AreaCommand& command,
                                           const commands::SharedCore& store, std::string action,
                                           json::Value data, const platform::Clock& clock);

}  // namespace hub
