#include "commands/startup_steps.hpp"

#include <vector>

#include "commands/ordered_steps.hpp"

namespace commands {

namespace {

std::vector<Ordered<StartupStep>>& startup_steps() {
  static std::vector<Ordered<StartupStep>> steps;
  return steps;
}

std::vector<Ordered<ExitStep>>& exit_steps() {
  static std::vector<Ordered<ExitStep>> steps;
  return steps;
}

}  // namespace

StartupStepRegistration::StartupStepRegistration(int order, StartupStep step) {
  insert_ordered(startup_steps(), order, std::move(step));
}

ExitStepRegistration::ExitStepRegistration(int order, ExitStep step) {
  insert_ordered(exit_steps(), order, std::move(step));
}

Status run_startup_steps(StartupContext& ctx) {
  for (auto& s : startup_steps()) TRY(s.step(ctx));
  return {};
}

void run_exit_steps(runtime::Core& core) {
  for (auto& s : exit_steps()) s.step(core);
}

}  // namespace commands
