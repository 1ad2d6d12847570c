/*
 * Passes the registry on to the function that adds the commands.
 */
#include "backup/registration.hpp"

namespace backup {

void register_backup(runtime::Registry& registry) {
  register_backup_commands(registry);
}

}  // namespace backup
