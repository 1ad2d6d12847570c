#include "downloads/installation_step.hpp"

#include <mutex>

#include "downloads/download_job_validation.hpp"

namespace downloads {
namespace {

std::mutex step_mutex;

InstallDownloadedJob& registered() {
  static InstallDownloadedJob step;
  return step;
}

}  // namespace

InstallationStepRegistration::InstallationStepRegistration(InstallDownloadedJob step) {
  std::lock_guard lock(step_mutex);
  registered() = std::move(step);
}

InstallDownloadedJob installation_step() {
  std::lock_guard lock(step_mutex);
  if (registered()) return registered();
  return [](const auto&, const Job&, const auto&, const auto&, std::uint64_t) -> Status {
    return fail(std::string(NO_INSTALLATION_ADAPTER));
  };
}

}  // namespace downloads
