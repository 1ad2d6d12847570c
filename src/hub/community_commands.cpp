/*
 * Registers one asynchronous command per community area and runs them all through the same body. A
 * call first reads the session through the shared store, then hands action, data and token to the
 * area's send function on the blocking pool. The table rows supply what differs: command name,
 * send function and interruption text.
 */
#include "hub/community_commands.hpp"

#include <array>

#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "core/core.hpp"
#include "hub/community_request.hpp"
#include "hub/registration.hpp"
#include "platform/play_clock.hpp"

namespace hub {

Result<json::Value> community_command_body(const AreaCommand& command,
                                           const commands::SharedCore& store, std::string action,
                                           json::Value data, const platform::Clock& clock) {
  // A failure of the gate returns here, before any blocking work is started.
  auto token = TRY(read_community_session(store, clock));
  // The job owns its action, data and token by move, so it does not depend on this call's
  // parameters.
  return commands::run_blocking<json::Value>(
      [send = command.send, action = std::move(action), data = std::move(data),
       token = std::move(token)] { return send(action, data, token); },
      command.interruption_text);
}

namespace {

// Handlers keep references to these rows, so the table must have static storage.
constexpr std::array AREA_COMMANDS{
    AreaCommand{"hub_request", &send_hub_action, "The community connection was interrupted."},
    AreaCommand{"forum_request", &send_forums_action, "The discussion connection was interrupted."},
    AreaCommand{"friend_request", &send_friends_action, "The Friends connection was interrupted."},
    AreaCommand{"message_request", &send_messages_action,
                "The Messages connection was interrupted."},
    AreaCommand{"creator_request", &send_creators_action,
                "The Creator workspace connection was interrupted."},
    AreaCommand{"curator_request", &send_curators_action,
                "The Curator connection was interrupted."}};

// The handler captures the row by reference and runs long after this returns. The argument must
// therefore outlive the registry's use of it; a temporary would leave the handler with a dangling
// reference.
commands::CommandDefinition area_command(const AreaCommand& command) {
  return commands::async_command(
      std::string(command.name),
      commands::params(commands::store, commands::text("action"), commands::json_value("data")),
      [&command](commands::SharedCore store, std::string action, json::Value data) {
        return community_command_body(command, store, std::move(action), std::move(data),
                                      platform::play_clock());
      });
}

}  // namespace

void register_community_commands(runtime::Registry& registry) {
  // The loop variable has to be a reference: a copy would end with each pass while its handler
  // still referred to it.
  for (const auto& area : AREA_COMMANDS) registry.add<commands::Commands>(area_command(area));
}

}  // namespace hub
