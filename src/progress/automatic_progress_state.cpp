/*
 * Words the tracking message, works out the retry wait and copies the visible part of the state
 * into a view, changing none of the state itself.
 */
#include "progress/automatic_progress_state.hpp"

#include <utility>

namespace progress {

std::string tracking_message(std::uint64_t valid_files) {
  return "Tracking " + std::to_string(valid_files) + " readable save file" +
         (valid_files == 1 ? "" : "s") + ".";
}

std::uint64_t next_sync_backoff(std::uint64_t backoff_seconds) {
  // Comparing with half the cap keeps the doubling from passing it or overflowing. From 30 the
  // waits run 60, 120, 240, 480; then 480 is at least 450, so the next is 900.
  if (backoff_seconds >= SYNC_BACKOFF_MAX_SECS / 2) return SYNC_BACKOFF_MAX_SECS;
  return backoff_seconds * 2;
}

AutomaticProgressView automatic_progress_view(const AutomaticProgressDocument& journal,
                                              const std::map<std::string, ProgressStatus>& status,
                                              bool scanning, std::string cloud_message) {
  return AutomaticProgressView{journal.unlocked, journal.sources, status, scanning,
                               std::move(cloud_message)};
}

AutomaticProgressView snapshot_automatic_progress(const AutomaticProgressState& state) {
  return automatic_progress_view(state.journal, state.status, state.scanning, state.cloud_message);
}

}  // namespace progress
