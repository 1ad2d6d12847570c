// The page's notification command: one action on the history under the
// Core lock; the page sees the result through its next snapshot.
#include <optional>
#include <string>

#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "notifications/notification_actions.hpp"
#include "notifications/registration.hpp"
#include "runtime/store.hpp"

namespace {

Status notification_action(const commands::SharedCore& store, const std::string& action,
                           const std::string& id, const std::optional<bool>& enabled) {
  auto core = TRY(store->lock());
  return notifications::apply_notification_action(core->notifications, action, id, enabled);
}

}  // namespace

namespace notifications {

void register_notification_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(
      commands::sync_command("notification_action",
                             commands::params(commands::store, commands::text("action"),
                                              commands::text("id"), commands::opt_bool("enabled")),
                             &notification_action));
}

}  // namespace notifications
