/*
 * Asks the process-wide registry anew on each call, so a step registered later is found, and
 * otherwise returns a function that fails each job.
 */
#include "downloads/installation_step.hpp"

#include "downloads/download_job_validation.hpp"
#include "runtime/registry.hpp"

namespace downloads {

InstallDownloadedJob installation_step() {
  const auto& steps = runtime::Registry::process().entries<InstallationSteps>();
  if (!steps.empty()) return steps.back();
  return [](const auto&, const Job&, const auto&, const auto&, std::uint64_t) -> Status {
    return fail(std::string(NO_INSTALLATION_ADAPTER));
  };
}

}  // namespace downloads
