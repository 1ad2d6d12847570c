#pragma once
// What progress/ adds to the launcher: its commands and the progress tracker's thread.
// app/registration.cpp calls register_progress with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace progress {

void register_progress(runtime::Registry& registry);

// Each file's own part, in the order register_progress calls them.
void register_progress_commands(runtime::Registry& registry);
void register_progress_tracker(runtime::Registry& registry);

}  // namespace progress
