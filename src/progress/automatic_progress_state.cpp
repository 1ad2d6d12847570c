#include "progress/automatic_progress_state.hpp"

namespace progress {

std::string tracking_message(std::uint64_t valid_files) {
  return "Tracking " + std::to_string(valid_files) + " readable save file" +
         (valid_files == 1 ? "" : "s") + ".";
}

std::uint64_t next_sync_backoff(std::uint64_t backoff_seconds) {
  if (backoff_seconds >= SYNC_BACKOFF_MAX_SECS / 2) return SYNC_BACKOFF_MAX_SECS;
  return backoff_seconds * 2;
}

AutomaticProgressView snapshot_automatic_progress(const AutomaticProgressState& state) {
  return AutomaticProgressView{state.journal.unlocked, state.journal.sources, state.status,
                               state.scanning, state.cloud_message};
}

}  // namespace progress
