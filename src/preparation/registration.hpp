#pragma once
// What preparation/ adds to the launcher: its commands and the preparations' tick, tick check and
// exit steps. app/registration.cpp calls register_preparation with the others, in the order of the
// layers.
#include "runtime/registry.hpp"

namespace preparation {

void register_preparation(runtime::Registry& registry);

// Each file's own part, in the order register_preparation calls them.
void register_preparation_commands(runtime::Registry& registry);
void register_preparation_polling(runtime::Registry& registry);

}  // namespace preparation
