#pragma once
// What downloads/ adds to the launcher: its commands, the busy guard's check of an unfinished
// download, and the scheduler's thread and exit step. app/registration.cpp calls register_downloads
// with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace downloads {

void register_downloads(runtime::Registry& registry);

// Each file's own part, in the order register_downloads calls them.
void register_download_busy_check(runtime::Registry& registry);
void register_download_commands(runtime::Registry& registry);
void register_download_scheduler(runtime::Registry& registry);

}  // namespace downloads
