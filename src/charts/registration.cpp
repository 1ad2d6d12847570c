/*
 * Hands the registry on to this folder's single registering function.
 */
#include "charts/registration.hpp"

namespace charts {

void register_charts(runtime::Registry& registry) {
  register_chart_commands(registry);
}

}  // namespace charts
