// The page's notification command: one action on the history under the
// Core lock; the page sees the result through its next snapshot.
#include <optional>
#include <string>

#include "app/command_helpers.hpp"
#include "app/command_registry.hpp"
#include "app/core_state.hpp"
#include "library/notification_actions.hpp"
#include "runtime/core.hpp"

namespace {

Status notification_action(const app::SharedCore& store, const std::string& action,
                           const std::string& id, const std::optional<bool>& enabled) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  return library::apply_notification_action((*core)->notifications, action, id, enabled);
}

const app::CommandRegistration registered{app::sync_command(
    "notification_action",
    app::params(app::store, app::text("action"), app::text("id"), app::opt_bool("enabled")),
    &notification_action)};

}  // namespace
