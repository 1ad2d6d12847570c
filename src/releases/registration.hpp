#pragma once
// What releases/ adds to the launcher: its commands. app/registration.cpp calls
// register_releases with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace releases {

void register_releases(runtime::Registry& registry);

// Each file's own part, in the order register_releases calls them.
void register_release_check_commands(runtime::Registry& registry);

}  // namespace releases
