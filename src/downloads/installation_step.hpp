#pragma once
// The seam between the download worker and the installation: once every
// file of a job is downloaded and verified, the worker hands them to the
// step that stages, activates and records the new version and completes the
// job (install_downloaded_job). The installation registers that step from
// its register function, so the worker, which runs first, does not depend on
// it:
//
//   registry.add<downloads::InstallationSteps>(&installation::install_downloaded_job);
//
// Tests give the worker a step of their own (DownloadServices::install).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/core.hpp"
#include "downloads/download_queue_document.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace downloads {

// Arguments: the shared Core, the run's copy of the job, the data folder, the
// verified cache files in item order and the sum of the item sizes. Nothing
// when the job is complete, else a failure or stop text.
using InstallDownloadedJob = std::function<Status(
    const runtime::SharedStore<runtime::Core>& store, const Job& job,
    const std::filesystem::path& data_folder,
    const std::vector<std::filesystem::path>& verified_files, std::uint64_t total_bytes)>;

// The kind of runtime::Registry's list of them: one is registered.
struct InstallationSteps {
  using Entry = InstallDownloadedJob;
};

// The registered step (the last, were there more). Until one is registered a
// finished download cannot be installed: the step fails with "No
// installation adapter for this game.".
InstallDownloadedJob installation_step();

}  // namespace downloads
