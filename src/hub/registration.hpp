#pragma once
// What hub/ adds to the launcher: its commands and the collectibles request the progress sync sends
// through. app/registration.cpp calls register_hub with the others, in the order of the layers.
#include "runtime/registry.hpp"

namespace hub {

void register_hub(runtime::Registry& registry);

// Each file's own part, in the order register_hub calls them.
void register_collectible_account(runtime::Registry& registry);
void register_community_commands(runtime::Registry& registry);
void register_community_image(runtime::Registry& registry);

}  // namespace hub
