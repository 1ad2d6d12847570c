#pragma once
// The notification refresh in steps around the Core lock. Deriving the
// notices reads every download job, cached release and unlock; under the
// lock that would hold up every command for as long, and during a download
// each progress report changes the job list, so the next refresh derives
// again. The documents are therefore taken by pointer under the lock, the
// notices derived from them outside it, and the lock taken again to merge
// only when the merge has something to add.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "downloads/download_queue_state.hpp"
#include "json/value.hpp"
#include "library/local_library.hpp"
#include "notifications/notification_state.hpp"
#include "preferences/preferences_loading.hpp"
#include "progress/achievement_registry.hpp"
#include "progress/automatic_progress_state.hpp"
#include "releases/release_cache.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace runtime {
struct Core;
}

namespace notifications {

// The version of what notices are derived from: the newest of the versions
// of those documents and of the notification warning. Each change of one of
// them takes a version newer than every one before, so the number moves
// with every change of the sources and with nothing else (a running game's
// seconds, a job's speed in memory only leave it be).
std::uint64_t notice_sources_version(const runtime::Core& core);

// Those documents as they stood when taken, with their version, the
// history's own and that of the others (all but the history and the
// warning, which a merge itself changes).
struct NoticeSources {
  std::uint64_t version = 0;
  std::uint64_t history_generation = 0;
  std::uint64_t others_version = 0;
  std::shared_ptr<const NotificationHistory> history;
  std::shared_ptr<const std::vector<downloads::Job>> jobs;
  std::shared_ptr<const releases::ReleaseMap> releases;
  std::shared_ptr<const preferences::PreferencesDocument> preferences;
  std::shared_ptr<const library::Entries> entries;
  std::shared_ptr<const progress::AutomaticProgressDocument> journal;
};

// Under the lock: the documents by pointer.
NoticeSources take_notice_sources(const runtime::Core& core);

// Under the lock: the sources, or none when nothing changed since the last
// refresh (its merge left every candidate's id seen, so another would change
// nothing).
std::optional<NoticeSources> notice_sources_to_refresh(const runtime::Core& core);

// The candidate notices of the sources, in merge order: finished and failed
// download jobs, folders of versions no longer kept that keep files (dated
// `now` too), cached releases (listed only for games the user cares
// about), then unlocks the registry names. `now` dates the download notices.
std::vector<NoticeCandidate> derive_notices(
    const NoticeSources& sources, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

// The candidates of the sources, and whether merging them into the history
// taken with them would change it. Needs no lock.
struct DerivedNotices {
  NoticeSources sources;
  std::vector<NoticeCandidate> candidates;
  bool adds = false;
};
DerivedNotices derive_from(NoticeSources sources, std::uint64_t now);

// Under the lock: merges when the merge adds something or the history was
// changed meanwhile, then records the sources' version as refreshed. A failed merge
// sets both the notification warning and the Core's warning to
// NOTIFICATIONS_NOT_SAVED + the failure and returns the failure.
Status finish_notice_refresh(runtime::Core& core, const DerivedNotices& derived, std::uint64_t now);

// The candidate notices of the Core's current state (see the sources'
// derive_notices).
std::vector<NoticeCandidate> derive_notices(
    const runtime::Core& core, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

// Derives and merges under the lock the caller holds; a failed merge sets
// both the notification warning and the Core's warning to
// NOTIFICATIONS_NOT_SAVED + the failure, and returns the failure (callers
// drop it). Callers that can let go of the lock meanwhile use the store's
// refresh_notifications below. Loading the Core ends with it.
Status refresh_notifications(runtime::Core& core, std::uint64_t now);

// The whole refresh with the lock taken only for the two short steps;
// "Library busy." when the store is poisoned. The maintenance ticker runs it
// after the documents change, and every command before its reply goes to
// the page, so the state read after a command shows the notices it gave.
Status refresh_notifications(runtime::Store<runtime::Core>& store, std::uint64_t now);

}  // namespace notifications
