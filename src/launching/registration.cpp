/*
 * Registers the launch commands first, then the play tracking steps.
 */
#include "launching/registration.hpp"

namespace launching {

void register_launching(runtime::Registry& registry) {
  register_launch_commands(registry);
  register_play_tracking(registry);
}

}  // namespace launching
