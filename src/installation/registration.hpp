#pragma once
// What installation/ adds to the launcher: its commands, the download worker's installation step
// and the sweep of what killed installations left. app/registration.cpp calls register_installation
// with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace installation {

void register_installation(runtime::Registry& registry);

// Each file's own part, in the order register_installation calls them.
void register_installed_game_commands(runtime::Registry& registry);
void register_repair_commands(runtime::Registry& registry);

}  // namespace installation
