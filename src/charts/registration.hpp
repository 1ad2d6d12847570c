#pragma once
// What charts/ adds to the launcher: its commands. app/registration.cpp calls
// register_charts with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace charts {

void register_charts(runtime::Registry& registry);

// Each file's own part, in the order register_charts calls them.
void register_chart_commands(runtime::Registry& registry);

}  // namespace charts
