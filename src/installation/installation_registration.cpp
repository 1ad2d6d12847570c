// The installation as the download worker's last step: progress goes
// through update_job_progress on the shared Core, the queue is saved to its
// file and the time stamp comes from the system clock.
#include "downloads/download_queue.hpp"
#include "downloads/installation_step.hpp"
#include "downloads/job_progress.hpp"
#include "installation/installation.hpp"

namespace installation {
namespace {

Status install_with_system_services(const runtime::SharedStore<runtime::Core>& store,
                                    const downloads::Job& job,
                                    const std::filesystem::path& data_folder,
                                    const std::vector<std::filesystem::path>& verified_files,
                                    std::uint64_t total_bytes) {
  InstallationServices services;
  services.update_job_progress = [&store](std::string_view job_id, std::uint64_t downloaded,
                                          std::uint64_t speed, downloads::JobStatus status,
                                          std::uint64_t progress) {
    return downloads::update_job_progress(store, job_id, downloaded, speed, status, progress);
  };
  services.save_download_queue = &downloads::save_download_queue;
  return install_downloaded_job(store, job, data_folder, verified_files, total_bytes, services);
}

const downloads::InstallationStepRegistration step{&install_with_system_services};

}  // namespace
}  // namespace installation
