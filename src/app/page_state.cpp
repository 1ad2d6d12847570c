/*
 * Assembles the state document for a page from the Core's parts, sharing what it can with the
 * state the page had before. Most parts are passed on as they are; the progress and entry views
 * have to be computed, so they are rebuilt only when something they were made from differs. The
 * new state records its generations and `uninstalling` for the next call to compare.
 */
#include "app/page_state.hpp"

#include <memory>
#include <utility>

namespace app {

namespace {

// The views are marked while still mutable; callers get them as const, so states can share them.
std::shared_ptr<const std::vector<library::LibraryEntryView>> entry_views(const CoreParts& parts) {
  auto views = std::make_shared<std::vector<library::LibraryEntryView>>();
  views->reserve(parts.entries->size());
  for (const auto& [game_id, entry] : *parts.entries) views->push_back(library::to_entry_view(entry));
  library::mark_running_uninstalls(*views, parts.small.uninstalling);
  return views;
}

// Dereferences the earlier progress view, so `before` must hold one. Equal generations are not
// enough: if `scanning` went from false to true, the view is rebuilt.
bool same_progress_sources(const CoreParts& parts, const PageState& before) {
  const auto& view = *before.document.automatic_progress;
  return before.generations.progress_journal == parts.generations.progress_journal &&
         before.generations.progress_status == parts.generations.progress_status &&
         view.scanning == parts.small.scanning && view.cloud_message == parts.small.cloud_message;
}

}  // namespace

PageState page_state_of(const CoreParts& parts, std::uint64_t version, const PageState* before) {
  const auto& small = parts.small;
  PageState state;
  state.version = version;
  state.generations = parts.generations;
  state.uninstalling = small.uninstalling;
  StateDocument& document = state.document;
  document.notifications = parts.notifications;
  document.notification_warning = small.notification_warning;
  if (before && same_progress_sources(parts, *before)) {
    document.automatic_progress = before->document.automatic_progress;
  } else {
    document.automatic_progress =
        std::make_shared<const progress::AutomaticProgressView>(progress::automatic_progress_view(
            *parts.progress_journal, *parts.progress_status, small.scanning, small.cloud_message));
  }
  // `uninstalling` counts as a source because `entry_views` marks it into the views.
  if (before && before->generations.entries == parts.generations.entries &&
      before->uninstalling == small.uninstalling) {
    document.entries = before->document.entries;
  } else {
    document.entries = entry_views(parts);
  }
  document.preferences = parts.preferences;
  document.running = small.running;
  document.downloads = parts.downloads;
  document.releases = parts.releases;
  document.warning = small.warning;
  document.storage = small.storage;
  document.preparations = small.preparations;
  return state;
}

}  // namespace app
