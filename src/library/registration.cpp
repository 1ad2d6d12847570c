/*
 * Registers the library's commands, executable commands before game commands.
 */
#include "library/registration.hpp"

namespace library {

void register_library(runtime::Registry& registry) {
  register_executable_commands(registry);
  register_game_commands(registry);
}

}  // namespace library
