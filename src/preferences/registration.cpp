/*
 * Forwards the registry to the function that adds the preference commands.
 */
#include "preferences/registration.hpp"

namespace preferences {

void register_preferences(runtime::Registry& registry) {
  register_preference_commands(registry);
}

}  // namespace preferences
