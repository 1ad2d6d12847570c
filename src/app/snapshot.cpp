#include "app/snapshot.hpp"

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

#include "documents/unix_millis.hpp"
#include "launching/running_games.hpp"
#include "notifications/notice_refresh.hpp"
#include "preparation/preparation_status.hpp"

namespace app {

CoreParts take_core_parts(const runtime::Core& core, bool include_releases,
                          std::chrono::steady_clock::time_point now) {
  const auto& progress = core.automatic_progress;
  CoreParts parts;
  parts.notifications = core.notifications.history.share();
  parts.notification_warning = core.notifications.warning;
  parts.progress_journal = progress.journal.share();
  parts.progress_status = progress.status.share();
  parts.scanning = progress.scanning;
  parts.cloud_message = progress.cloud_message;
  parts.entries = core.library.entries.share();
  parts.preferences = core.preferences.document.share();
  parts.running = library::list_running_games(core.running_games, now);
  parts.downloads = core.downloads.jobs.share();
  if (include_releases) parts.releases = core.releases.releases.share();
  parts.warning = core.warning;
  parts.storage = core.data_folder;
  parts.preparations =
      downloads::describe_preparations(core.finished_preparations, core.running_preparations, now);
  return parts;
}

StateDocument state_document_of(const CoreParts& parts) {
  StateDocument state;
  state.notifications = *parts.notifications;
  state.notification_warning = parts.notification_warning;
  state.automatic_progress = progress::automatic_progress_view(
      *parts.progress_journal, *parts.progress_status, parts.scanning, parts.cloud_message);
  state.entries.reserve(parts.entries->size());
  for (const auto& [game_id, entry] : *parts.entries)
    state.entries.push_back(library::to_entry_view(entry));
  state.preferences = *parts.preferences;
  state.running = parts.running;
  state.downloads = *parts.downloads;
  if (parts.releases) state.releases = *parts.releases;
  state.warning = parts.warning;
  state.storage = parts.storage;
  state.preparations = parts.preparations;
  return state;
}

StateDocument copy_state_document(const runtime::Core& core, bool include_releases,
                                  std::chrono::steady_clock::time_point now) {
  return state_document_of(take_core_parts(core, include_releases, now));
}

namespace {

// The size of the last reply. The next is written into room of that size
// and an eighth more, taken at once: a reply of megabytes grown step by step
// allocates again at every step, and on some steps the allocator hands out
// fresh pages, each one a page fault, which cost more than writing the text.
std::atomic<std::size_t> last_reply_bytes{0};

std::size_t room_for_next_reply() {
  const std::size_t last = last_reply_bytes.load(std::memory_order_relaxed);
  return last + last / 8;
}

}  // namespace

Result<std::string> snapshot(runtime::Store<runtime::Core>& store,
                             std::optional<bool> include_releases, const platform::Clock& clock) {
  // A failed merge stands as the notification warning the state shows.
  (void)library::refresh_notifications(store, runtime::now_unix_millis(clock));
  CoreParts parts;
  {
    auto core = TRY(store.lock());
    parts = take_core_parts(*core, include_releases.value_or(true), clock.monotonic_now());
  }
  // Outside the lock: a large reply never holds up commands or the
  // background threads, and a change meanwhile replaces the documents held
  // here rather than changing them.
  std::string text;
  text.reserve(room_for_next_reply());
  TRY(json::append_text(text, state_document_of(parts), json::Form::compact));
  last_reply_bytes.store(text.size(), std::memory_order_relaxed);
  return text;
}

}  // namespace app
