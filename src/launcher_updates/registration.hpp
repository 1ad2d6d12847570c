#pragma once
// What launcher_updates/ adds to the launcher: its commands, the `updates` state and the update
// checker's thread. app/registration.cpp calls register_launcher_updates with the others, in the
// order of the layers.
#include "runtime/registry.hpp"

namespace launcher_updates {

void register_launcher_updates(runtime::Registry& registry);

// Each file's own part, in the order register_launcher_updates calls them.
void register_launcher_update_commands(runtime::Registry& registry);

}  // namespace launcher_updates
