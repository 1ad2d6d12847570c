/*
 * Adds the ticker's start-up step to the registry; no thread starts here.
 */
#include "commands/registration.hpp"

namespace commands {

void register_commands(runtime::Registry& registry) {
  register_maintenance_ticker(registry);
}

}  // namespace commands
