/*
 * Forwards to each file's own registration function; release checks are the only one called.
 */
#include "releases/registration.hpp"

namespace releases {

void register_releases(runtime::Registry& registry) {
  register_release_check_commands(registry);
}

}  // namespace releases
