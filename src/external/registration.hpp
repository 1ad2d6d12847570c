#pragma once
// What external/ adds to the launcher: its commands. app/registration.cpp calls
// register_external with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace external {

void register_external(runtime::Registry& registry);

// Each file's own part, in the order register_external calls them.
void register_web_pages(runtime::Registry& registry);

}  // namespace external
