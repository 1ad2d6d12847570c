// The download queue's part of the busy guard: a game with an unfinished job
// is busy.
#include <string>
#include <string_view>

#include "core/busy_guard.hpp"
#include "core/download_status.hpp"
#include "downloads/download_queue_document.hpp"
#include "downloads/registration.hpp"

namespace downloads {
namespace {

constexpr std::string_view DOWNLOAD_ACTIVE = "Finish or cancel this game's download first.";

// Unlike a backup import, which waits only for downloads in progress, a
// paused job counts: resuming it would write the game's files.
bool game_has_unfinished_download(const DownloadQueue& queue, std::string_view game_id) {
  for (const auto& job : queue.jobs) {
    if (job.game_id == game_id && !core::is_finished_download(job.status)) return true;
  }
  return false;
}

}  // namespace

void register_download_busy_check(runtime::Registry& registry) {
  registry.add<core::BusyChecks>([](const runtime::Core& core, std::string_view game_id) -> Status {
    if (game_has_unfinished_download(core.downloads, game_id))
      return fail(std::string(DOWNLOAD_ACTIVE));
    return {};
  });
}

}  // namespace downloads
