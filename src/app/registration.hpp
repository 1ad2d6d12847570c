#pragma once
// Everything the folders add to the launcher, registered in one list: the
// order of the calls in register_all is the order of the layers
// (src/README.md), and with it the order of the load steps and of the
// start-up, tick and exit steps that share a number.
#include "runtime/registry.hpp"

namespace app {

// Every folder's register function, bottom-up; called once, as the program
// starts, before any thread.
void register_all(runtime::Registry& registry);

// What app/ adds itself: the snapshot command and the window's commands.
void register_app(runtime::Registry& registry);
void register_snapshot_command(runtime::Registry& registry);
void register_window_hooks(runtime::Registry& registry);

}  // namespace app
