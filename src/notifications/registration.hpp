#pragma once
// What notifications/ adds to the launcher: its commands and the notices' refresh after loading and
// on every tick. app/registration.cpp calls register_notifications with the others, in the order of
// the layers.
#include "runtime/registry.hpp"

namespace notifications {

void register_notifications(runtime::Registry& registry);

// Each file's own part, in the order register_notifications calls them.
void register_notice_refresh(runtime::Registry& registry);
void register_notification_commands(runtime::Registry& registry);

}  // namespace notifications
