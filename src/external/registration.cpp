/*
 * Passes the registry on to the registration of the web page commands.
 */
#include "external/registration.hpp"

namespace external {

void register_external(runtime::Registry& registry) {
  register_web_pages(registry);
}

}  // namespace external
