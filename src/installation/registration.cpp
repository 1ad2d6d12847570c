#include "installation/registration.hpp"

#include "commands/startup_steps.hpp"
#include "core/core.hpp"
#include "core/load_steps.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/installation_step.hpp"
#include "downloads/job_progress.hpp"
#include "installation/copy_removal.hpp"
#include "installation/emptied_game_folders.hpp"
#include "installation/installation.hpp"
#include "installation/leftover_stagings.hpp"
#include "installation/unkept_copies.hpp"

namespace installation {
namespace {

// The installation as the download worker's last step: progress goes
// through update_job_progress on the shared Core, the queue is saved to its
// file and the time stamp comes from the system clock.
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

}  // namespace

void register_installation(runtime::Registry& registry) {
  register_installed_game_commands(registry);
  register_repair_commands(registry);
  registry.add<downloads::InstallationSteps>(&install_with_system_services);
  // What installations killed on the way left in the game folders goes as
  // the Core is loaded: no job has started yet, so no run of this process can
  // own a journal, and the queue cannot stage a game before its folder is
  // swept. So do the folders an uninstall left empty, before any command
  // can reach the game; what the copies settled before still hold is
  // counted.
  registry.add<core::LoadSteps>([](runtime::Core& core, std::uint64_t) {
    (void)remove_leftover_stagings_in_library(core.data_folder / "games", core.library);
    remove_emptied_game_folders(core.data_folder / "games", core.library);
    recheck_settled_copies(core);
  });
  // The copies whose removal a quit or a kill cut short go once the Core is
  // shared, apart, so the start serves at once; their games are marked
  // before any command can reach them.
  registry.add<commands::StartupSteps>(
      {commands::STEP_CUT_SHORT_REMOVALS, [](commands::StartupContext& ctx) -> Status {
         finish_cut_short_removals(ctx.store);
         return {};
       }});
}

}  // namespace installation
