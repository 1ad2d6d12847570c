/*
 * Passes one registry through the busy check, the commands and the scheduler.
 */
#include "downloads/registration.hpp"

namespace downloads {

void register_downloads(runtime::Registry& registry) {
  register_download_busy_check(registry);
  register_download_commands(registry);
  register_download_scheduler(registry);
}

}  // namespace downloads
