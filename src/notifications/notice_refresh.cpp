#include "notifications/notice_refresh.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "commands/maintenance_ticker.hpp"
#include "core/core.hpp"
#include "core/load_steps.hpp"
#include "notifications/notifications_loading.hpp"
#include "notifications/registration.hpp"

namespace notifications {

namespace {

// True when the merge would record a new id (or the first merge would mark
// the history initialized).
bool merge_adds(const NotificationHistory& history,
                const std::vector<NoticeCandidate>& candidates) {
  if (!history.initialized) return true;
  std::unordered_set<std::string_view> seen(history.seen.begin(), history.seen.end());
  for (const auto& candidate : candidates)
    if (!seen.contains(candidate.notice.id)) return true;
  return false;
}

// The sources a merge does not change.
std::uint64_t others_version(const runtime::Core& core) {
  return std::max({core.automatic_progress.journal.generation(), core.library.entries.generation(),
                   core.preferences.document.generation(), core.releases.releases.generation(),
                   core.downloads.jobs.generation()});
}

}  // namespace

std::uint64_t notice_sources_version(const runtime::Core& core) {
  return std::max({core.notifications.history.generation(), core.notifications.warning.version(),
                   others_version(core)});
}

NoticeSources take_notice_sources(const runtime::Core& core) {
  return NoticeSources{notice_sources_version(core),
                       core.notifications.history.generation(),
                       others_version(core),
                       core.notifications.history.share(),
                       core.downloads.jobs.share(),
                       core.releases.releases.share(),
                       core.preferences.document.share(),
                       core.library.entries.share(),
                       core.automatic_progress.journal.share()};
}

std::optional<NoticeSources> notice_sources_to_refresh(const runtime::Core& core) {
  if (core.notices_derived_from_version == notice_sources_version(core)) return std::nullopt;
  return take_notice_sources(core);
}

DerivedNotices derive_from(NoticeSources sources, std::uint64_t now) {
  DerivedNotices derived;
  derived.candidates = derive_notices(sources, now);
  derived.adds = merge_adds(*sources.history, derived.candidates);
  derived.sources = std::move(sources);
  return derived;
}

Status finish_notice_refresh(runtime::Core& core, const DerivedNotices& derived,
                             std::uint64_t now) {
  auto& state = core.notifications;
  const bool history_kept = state.history.generation() == derived.sources.history_generation;
  if (history_kept && !derived.adds) {
    // Newer documents than those taken leave the versions unequal, so the
    // next refresh derives from them.
    core.notices_derived_from_version = derived.sources.version;
    return {};
  }
  // The merge runs against the current history, so the history and the
  // warning it leaves count as refreshed; the other sources only when they
  // are still those taken, else the next refresh derives from them.
  const bool others_kept = others_version(core) == derived.sources.others_version;
  auto merged = merge_notices(state, derived.candidates, now);
  if (!merged) {
    std::string warning = std::string(NOTIFICATIONS_NOT_SAVED) + merged.error();
    state.warning = warning;
    core.warning = std::move(warning);
  }
  core.notices_derived_from_version =
      others_kept ? std::optional(notice_sources_version(core)) : std::nullopt;
  return merged;
}

Status refresh_notifications(runtime::Store<runtime::Core>& store, std::uint64_t now) {
  std::optional<NoticeSources> sources;
  {
    auto core = TRY(store.lock());
    sources = notice_sources_to_refresh(*core);
  }
  if (!sources) return {};
  auto derived = derive_from(std::move(*sources), now);
  auto core = TRY(store.lock());
  return finish_notice_refresh(*core, derived, now);
}

Status refresh_notifications(runtime::Core& core, std::uint64_t now) {
  auto sources = notice_sources_to_refresh(core);
  if (!sources) return {};
  return finish_notice_refresh(core, derive_from(std::move(*sources), now), now);
}

void register_notice_refresh(runtime::Registry& registry) {
  // Loading ends with a refresh; its failure is already in both warnings, and
  // loading goes on regardless.
  registry.add<core::LoadSteps>(
      [](runtime::Core& core, std::uint64_t now) { (void)refresh_notifications(core, now); });
  // Every maintenance tick ends with a refresh; a failed merge stands as the
  // notification warning the state shows.
  registry.add<commands::TickStoreSteps>(
      [](runtime::Store<runtime::Core>& store, std::uint64_t now) {
        (void)refresh_notifications(store, now);
      });
  // Notices follow only the documents: with them as they were at the last
  // refresh, another derives nothing.
  registry.add<commands::TickWorkChecks>([](const runtime::Core& core) {
    return core.notices_derived_from_version != notice_sources_version(core);
  });
}

}  // namespace notifications
