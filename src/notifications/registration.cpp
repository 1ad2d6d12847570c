/*
 * Passes the registry to the refresh first, then to the commands.
 */
#include "notifications/registration.hpp"

namespace notifications {

void register_notifications(runtime::Registry& registry) {
  register_notice_refresh(registry);
  register_notification_commands(registry);
}

}  // namespace notifications
