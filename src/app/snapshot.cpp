#include "app/snapshot.hpp"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/page_state.hpp"
#include "launching/running_games.hpp"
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
  parts.generations = {progress.journal.generation(), progress.status.generation(),
                       core.library.entries.generation()};
  parts.preferences = core.preferences.document.share();
  parts.downloads = core.downloads.jobs.share();
  if (include_releases) parts.releases = core.releases.releases.share();
  auto& small = parts.small;
  small.notification_warning = core.notifications.warning;
  small.scanning = progress.scanning;
  small.cloud_message = progress.cloud_message;
  small.running = launching::list_running_games(core.running_games, now);
  small.warning = core.warning;
  small.storage = core.data_folder;
  small.preparations = preparation::describe_preparations(core.finished_preparations,
                                                          core.running_preparations, now);
  for (const auto& [game_id, work] : *core.file_work) {
    if (work == core::FileWork::uninstall) small.uninstalling.push_back(game_id);
  }
  return parts;
}

StateDocument state_document_of(const CoreParts& parts) {
  return page_state_of(parts, 0).document;
}

StateDocument copy_state_document(const runtime::Core& core, bool include_releases,
                                  std::chrono::steady_clock::time_point now) {
  return state_document_of(take_core_parts(core, include_releases, now));
}

namespace {

// The next text is written into room of the last one's size and an eighth
// more, taken at once: a reply of megabytes grown step by step allocates
// again at every step, and on some steps the allocator hands out fresh
// pages, each one a page fault, which cost more than writing the text.
std::atomic<std::size_t> last_reply_size{0};

}  // namespace

Result<runtime::ReplyText> snapshot(runtime::Store<runtime::Core>& store,
                                    std::optional<bool> include_releases,
                                    const platform::Clock& clock) {
  CoreParts parts;
  {
    auto core = TRY(store.lock());
    parts = take_core_parts(*core, include_releases.value_or(true), clock.monotonic_now());
  }
  // Outside the lock: a large reply never holds up commands or the
  // background threads, and a change meanwhile replaces the documents held
  // here rather than changing them.
  std::string text;
  const std::size_t room = last_reply_size.load(std::memory_order_relaxed);
  text.reserve(room + room / 8);
  TRY(json::append_text(text, state_document_of(parts), json::Form::compact));
  last_reply_size.store(text.size(), std::memory_order_relaxed);
  return runtime::ReplyText(std::move(text));
}

}  // namespace app
