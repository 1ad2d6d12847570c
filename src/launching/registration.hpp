#pragma once
// What launching/ adds to the launcher: its commands and the tracked games' tick, tick check and
// exit steps. app/registration.cpp calls register_launching with the others, in the order of the
// layers.
#include "runtime/registry.hpp"

namespace launching {

void register_launching(runtime::Registry& registry);

// Each file's own part, in the order register_launching calls them.
void register_launch_commands(runtime::Registry& registry);
void register_play_tracking(runtime::Registry& registry);

}  // namespace launching
