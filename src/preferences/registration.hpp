#pragma once
// What preferences/ adds to the launcher: its commands. app/registration.cpp calls
// register_preferences with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace preferences {

void register_preferences(runtime::Registry& registry);

// Each file's own part, in the order register_preferences calls them.
void register_preference_commands(runtime::Registry& registry);

}  // namespace preferences
