#pragma once
// What commands/ adds to the launcher: the maintenance ticker's thread. app/registration.cpp calls
// register_commands with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace commands {

void register_commands(runtime::Registry& registry);

// Each file's own part, in the order register_commands calls them.
void register_maintenance_ticker(runtime::Registry& registry);

}  // namespace commands
