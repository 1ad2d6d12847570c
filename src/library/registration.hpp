#pragma once
// What library/ adds to the launcher: its commands. app/registration.cpp calls
// register_library with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace library {

void register_library(runtime::Registry& registry);

// Each file's own part, in the order register_library calls them.
void register_executable_commands(runtime::Registry& registry);
void register_game_commands(runtime::Registry& registry);

}  // namespace library
