#pragma once
// What covers/ adds to the launcher: its commands. app/registration.cpp calls
// register_covers with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace covers {

void register_covers(runtime::Registry& registry);

// Each file's own part, in the order register_covers calls them.
void register_cover_commands(runtime::Registry& registry);

}  // namespace covers
