#include "commands/startup_steps.hpp"

#include <algorithm>
#include <vector>

namespace commands {

namespace {

template <class Step>
struct Ordered {
  int order;
  Step step;
};

std::vector<Ordered<StartupStep>>& startup_steps() {
  static std::vector<Ordered<StartupStep>> steps;
  return steps;
}

std::vector<Ordered<ExitStep>>& exit_steps() {
  static std::vector<Ordered<ExitStep>> steps;
  return steps;
}

template <class Step>
void insert(std::vector<Ordered<Step>>& list, int order, Step step) {
  auto at = std::upper_bound(list.begin(), list.end(), order,
                             [](int o, const Ordered<Step>& s) { return o < s.order; });
  list.insert(at, Ordered<Step>{order, std::move(step)});
}

}  // namespace

StartupStepRegistration::StartupStepRegistration(int order, StartupStep step) {
  insert(startup_steps(), order, std::move(step));
}

ExitStepRegistration::ExitStepRegistration(int order, ExitStep step) {
  insert(exit_steps(), order, std::move(step));
}

Status run_startup_steps(StartupContext& ctx) {
  for (auto& s : startup_steps()) TRY(s.step(ctx));
  return {};
}

void run_exit_steps(runtime::Core& core) {
  for (auto& s : exit_steps()) s.step(core);
}

}  // namespace commands
