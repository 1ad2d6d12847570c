/*
 * Registers the cover commands by passing the registry on to register_cover_commands.
 */
#include "covers/registration.hpp"

namespace covers {

void register_covers(runtime::Registry& registry) {
  register_cover_commands(registry);
}

}  // namespace covers
