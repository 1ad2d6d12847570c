/*
 * Passes the caller's registry straight on to the command registration.
 */
#include "launcher_updates/registration.hpp"

namespace launcher_updates {

void register_launcher_updates(runtime::Registry& registry) {
  register_launcher_update_commands(registry);
}

}  // namespace launcher_updates
