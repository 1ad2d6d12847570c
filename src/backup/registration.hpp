#pragma once
// What backup/ adds to the launcher: its commands. app/registration.cpp calls
// register_backup with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace backup {

void register_backup(runtime::Registry& registry);

// Each file's own part, in the order register_backup calls them.
void register_backup_commands(runtime::Registry& registry);

}  // namespace backup
