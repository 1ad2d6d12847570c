/*
 * Calls each registered load step on the Core, passing all the same time.
 */
#include "core/load_steps.hpp"

#include "runtime/registry.hpp"

namespace core {

void run_load_steps(runtime::Core& core, std::uint64_t now) {
  for (const auto& step : runtime::Registry::process().entries<LoadSteps>()) step(core, now);
}

}  // namespace core
