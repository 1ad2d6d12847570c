/*
 * Enters the preparation commands first, then the polling hooks, in one registry.
 */
#include "preparation/registration.hpp"

namespace preparation {

void register_preparation(runtime::Registry& registry) {
  register_preparation_commands(registry);
  register_preparation_polling(registry);
}

}  // namespace preparation
