#include "core/load_steps.hpp"

#include <utility>
#include <vector>

namespace core {

namespace {

std::vector<LoadStep>& load_steps() {
  static std::vector<LoadStep> steps;
  return steps;
}

}  // namespace

LoadStepRegistration::LoadStepRegistration(LoadStep step) {
  load_steps().push_back(std::move(step));
}

void run_load_steps(runtime::Core& core, std::uint64_t now) {
  for (const auto& step : load_steps()) step(core, now);
}

}  // namespace core
