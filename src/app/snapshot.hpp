#pragma once
// The state document: the page's one view of the whole Core, fetched with
// the command `snapshot`.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/release_info.hpp"
#include "core/core.hpp"
#include "downloads/download_queue_document.hpp"
#include "json/record.hpp"
#include "launching/running_games.hpp"
#include "library/entry_view.hpp"
#include "library/library_document.hpp"
#include "notifications/notification_history.hpp"
#include "platform/clock.hpp"
#include "preferences/preferences_document.hpp"
#include "preparation/preparation_status_item.hpp"
#include "progress/automatic_progress_state.hpp"
#include "runtime/reply_text.hpp"
#include "runtime/store.hpp"

namespace app {

// The Core's parts as the page sees them, independent of the Core once
// taken. The documents the page sees whole are held by pointer, as the Core
// shares them (never changed once shared), and so are the views made of the
// others, so making the state costs what the reply carries and no copy of
// them, and two states that share a part share its pointer.
struct StateDocument {
  std::shared_ptr<const notifications::NotificationHistory> notifications;
  std::optional<std::string> notification_warning;
  std::shared_ptr<const progress::AutomaticProgressView> automatic_progress;
  std::shared_ptr<const std::vector<library::LibraryEntryView>> entries;  // ascending game id
  std::shared_ptr<const preferences::PreferencesDocument> preferences;
  std::vector<launching::RunningGame> running;                   // ascending game id
  std::shared_ptr<const std::vector<downloads::Job>> downloads;  // service order
  // Null when the caller asked without releases.
  std::shared_ptr<const releases::ReleaseMap> releases;
  std::string warning;  // "" when there is none
  std::filesystem::path storage;
  std::vector<preparation::PreparationStatusItem> preparations;  // finished, then running
};

// The parts of the state document held by value: small, and some of them
// (the seconds of a running game or a preparation) new at every call.
struct SmallParts {
  std::optional<std::string> notification_warning;
  bool scanning = false;
  std::string cloud_message;
  std::vector<launching::RunningGame> running;
  std::string warning;
  std::filesystem::path storage;
  std::vector<preparation::PreparationStatusItem> preparations;
  std::vector<std::string> uninstalling;  // game ids, ascending
};

// The numbers of the documents parts were taken from
// (runtime::Shared::generation): the same number, the same document.
struct Generations {
  std::uint64_t progress_journal = 0;
  std::uint64_t progress_status = 0;
  std::uint64_t entries = 0;

  friend bool operator==(const Generations&, const Generations&) = default;
};

// What the snapshot takes under the Core lock: the documents by pointer
// (never changed once shared) and copies of the small in-memory parts, so
// the lock is held for the same few steps whatever the documents' sizes.
struct CoreParts {
  std::shared_ptr<const notifications::NotificationHistory> notifications;
  std::shared_ptr<const progress::AutomaticProgressDocument> progress_journal;
  std::shared_ptr<const std::map<std::string, progress::ProgressStatus>> progress_status;
  std::shared_ptr<const library::Entries> entries;
  std::shared_ptr<const preferences::PreferencesDocument> preferences;
  std::shared_ptr<const std::vector<downloads::Job>> downloads;
  std::shared_ptr<const releases::ReleaseMap> releases;  // null without releases
  SmallParts small;
  Generations generations;
};

// Taken under the Core lock the caller holds. `releases` is taken only when
// `include_releases` is true.
CoreParts take_core_parts(const runtime::Core& core, bool include_releases,
                          std::chrono::steady_clock::time_point now);

// The state document of parts taken; needs no lock.
StateDocument state_document_of(const CoreParts& parts);

// Both at once, under the Core lock the caller holds.
StateDocument copy_state_document(const runtime::Core& core, bool include_releases,
                                  std::chrono::steady_clock::time_point now);

// The command body for a caller that holds nothing: lock (poisoned:
// "Library busy."), take the parts, unlock, then make and write the state
// document as compact JSON outside the lock. It only reads: the notices are
// refreshed by the maintenance ticker and after commands. A page that says
// what it holds is answered by state_update.hpp instead. A missing or null
// `includeReleases` counts as true. A data folder path that is not valid
// UTF-8 fails with the writer's text.
Result<runtime::ReplyText> snapshot(runtime::Store<runtime::Core>& store,
                                    std::optional<bool> include_releases,
                                    const platform::Clock& clock = platform::system_clock());

}  // namespace app

template <>
struct json::Record<app::StateDocument> {
  using S = app::StateDocument;
  static constexpr std::string_view name = "StateDocument";
  static constexpr auto fields = std::make_tuple(
      json::required("notifications", &S::notifications),
      json::required("notificationWarning", &S::notification_warning),
      json::required("automaticProgress", &S::automatic_progress),
      json::required("entries", &S::entries), json::required("preferences", &S::preferences),
      json::required("running", &S::running), json::required("downloads", &S::downloads),
      json::required("releases", &S::releases), json::required("warning", &S::warning),
      json::required("storage", &S::storage), json::required("preparations", &S::preparations));
};
