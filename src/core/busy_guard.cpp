#include "core/busy_guard.hpp"

namespace runtime {

bool game_has_unfinished_download(const downloads::DownloadQueue& queue, std::string_view game_id) {
  for (const auto& job : queue.jobs) {
    if (job.game_id == game_id && !downloads::is_finished_status(job.status)) return true;
  }
  return false;
}

Status ensure_game_idle(const runtime::Core& core, std::string_view game_id) {
  const std::string id(game_id);
  if (core.running_preparations.contains(id)) return fail(std::string(PREPARATION_RUNNING));
  if (core.running_games.contains(id)) return fail(std::string(GAME_RUNNING));
  if (game_has_unfinished_download(core.downloads, game_id))
    return fail(std::string(DOWNLOAD_ACTIVE));
  return {};
}

}  // namespace runtime
