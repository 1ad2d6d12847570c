/*
 * Walks the registry's ordered step lists; TRY returns at the first failing start-up step, so
 * later ones never run.
 */
#include "commands/startup_steps.hpp"

#include "runtime/registry.hpp"

namespace commands {

Status run_startup_steps(StartupContext& ctx) {
  for (const auto& s : runtime::Registry::process().entries<StartupSteps>()) TRY(s.step(ctx));
  return {};
}

void run_exit_steps(runtime::Core& core) {
  for (const auto& s : runtime::Registry::process().entries<ExitSteps>()) s.step(core);
}

}  // namespace commands
