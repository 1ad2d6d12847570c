/*
 * Adds the three parts one after another to the registry passed in.
 */
#include "hub/registration.hpp"

namespace hub {

void register_hub(runtime::Registry& registry) {
  register_collectible_account(registry);
  register_community_commands(registry);
  register_community_image(registry);
}

}  // namespace hub
