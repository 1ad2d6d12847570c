#include "app/snapshot.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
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
  parts.progress_journal = progress.journal.share();
  parts.progress_status = progress.status.share();
  parts.entries = core.library.entries.share();
  parts.preferences = core.preferences.document.share();
  parts.downloads = core.downloads.jobs.share();
  if (include_releases) parts.releases = core.releases.releases.share();
  parts.generations = {core.notifications.history.generation(),
                       progress.journal.generation(),
                       progress.status.generation(),
                       core.library.entries.generation(),
                       core.preferences.document.generation(),
                       core.downloads.jobs.generation(),
                       include_releases ? core.releases.releases.generation() : 0};
  auto& small = parts.small;
  small.notification_warning = core.notifications.warning;
  small.scanning = progress.scanning;
  small.cloud_message = progress.cloud_message;
  small.running = launching::list_running_games(core.running_games, now);
  small.warning = core.warning;
  small.storage = core.data_folder;
  small.preparations = preparation::describe_preparations(core.finished_preparations,
                                                          core.running_preparations, now);
  for (const auto& [game_id, work] : core.file_work) {
    if (work == core::FileWork::uninstall) small.uninstalling.push_back(game_id);
  }
  return parts;
}

ReplyKey reply_key_of(const CoreParts& parts) {
  return {parts.generations, parts.small};
}

StateDocument state_document_of(const CoreParts& parts) {
  const auto& small = parts.small;
  StateDocument state;
  state.notifications = parts.notifications;
  state.notification_warning = small.notification_warning;
  state.automatic_progress = progress::automatic_progress_view(
      *parts.progress_journal, *parts.progress_status, small.scanning, small.cloud_message);
  state.entries.reserve(parts.entries->size());
  for (const auto& [game_id, entry] : *parts.entries)
    state.entries.push_back(library::to_entry_view(entry));
  library::mark_running_uninstalls(state.entries, small.uninstalling);
  state.preferences = parts.preferences;
  state.running = small.running;
  state.downloads = parts.downloads;
  state.releases = parts.releases;
  state.warning = small.warning;
  state.storage = small.storage;
  state.preparations = small.preparations;
  return state;
}

StateDocument copy_state_document(const runtime::Core& core, bool include_releases,
                                  std::chrono::steady_clock::time_point now) {
  return state_document_of(take_core_parts(core, include_releases, now));
}

namespace {

// The last reply and what it was written from. Generations are never given
// twice in the process, so a key names one reply whichever Core it came
// from.
struct LastReply {
  std::mutex mutex;
  std::optional<ReplyKey> key;
  std::optional<runtime::ReplyText> text;
};

LastReply& last_reply() {
  static LastReply last;
  return last;
}

std::optional<runtime::ReplyText> reply_written_for(const ReplyKey& key) {
  auto& last = last_reply();
  std::lock_guard lock(last.mutex);
  return last.key == key ? last.text : std::nullopt;
}

void keep_reply(ReplyKey key, runtime::ReplyText text) {
  auto& last = last_reply();
  std::lock_guard lock(last.mutex);
  last.key = std::move(key);
  last.text = std::move(text);
}

// The next text is written into room of the last one's size and an eighth
// more, taken at once: a reply of megabytes grown step by step allocates
// again at every step, and on some steps the allocator hands out fresh
// pages, each one a page fault, which cost more than writing the text.
std::size_t room_for_next_reply() {
  auto& last = last_reply();
  std::lock_guard lock(last.mutex);
  const std::size_t size = last.text ? last.text->str().size() : 0;
  return size + size / 8;
}

}  // namespace

Result<runtime::ReplyText> snapshot(runtime::Store<runtime::Core>& store,
                             std::optional<bool> include_releases, const platform::Clock& clock) {
  // A failed merge stands as the notification warning the state shows.
  (void)notifications::refresh_notifications(store, documents::now_unix_millis(clock));
  CoreParts parts;
  {
    auto core = TRY(store.lock());
    parts = take_core_parts(*core, include_releases.value_or(true), clock.monotonic_now());
  }
  auto key = reply_key_of(parts);
  // The text kept is handed out itself: an unchanged state costs no copy.
  if (auto text = reply_written_for(key)) return std::move(*text);
  // Outside the lock: a large reply never holds up commands or the
  // background threads, and a change meanwhile replaces the documents held
  // here rather than changing them.
  std::string text;
  text.reserve(room_for_next_reply());
  TRY(json::append_text(text, state_document_of(parts), json::Form::compact));
  runtime::ReplyText reply(std::move(text));
  keep_reply(std::move(key), reply);
  return reply;
}

}  // namespace app
