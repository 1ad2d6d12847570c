#include "notifications/notice_refresh.hpp"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "commands/maintenance_ticker.hpp"
#include "core/core.hpp"
#include "core/load_steps.hpp"
#include "notifications/notifications_loading.hpp"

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

}  // namespace

NoticeInputs notice_inputs(const runtime::Core& core) {
  return {core.notifications.history.generation(),
          core.notifications.warning.has_value(),
          core.automatic_progress.journal.generation(),
          core.library.entries.generation(),
          core.preferences.document.generation(),
          core.releases.releases.generation(),
          core.downloads.jobs.generation()};
}

NoticeSources take_notice_sources(const runtime::Core& core) {
  return NoticeSources{notice_inputs(core),
                       core.notifications.history.share(),
                       core.downloads.jobs.share(),
                       core.releases.releases.share(),
                       core.preferences.document.share(),
                       core.library.entries.share(),
                       core.automatic_progress.journal.share()};
}

std::optional<NoticeSources> notice_sources_to_refresh(const runtime::Core& core) {
  if (core.notices_derived_from == notice_inputs(core)) return std::nullopt;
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
  const bool history_kept = state.history.generation() == derived.sources.inputs[0];
  if (history_kept && !derived.adds) {
    // Newer documents than those taken leave the inputs unequal, so the
    // next refresh derives from them.
    core.notices_derived_from = derived.sources.inputs;
    return {};
  }
  auto merged = merge_notices(state, derived.candidates, now);
  // The merge ran against the current history, so the inputs are those
  // taken with the history as it is now.
  auto refreshed = derived.sources.inputs;
  if (!merged) {
    std::string warning = std::string(NOTIFICATIONS_NOT_SAVED) + merged.error();
    state.warning = warning;
    core.warning = std::move(warning);
  }
  refreshed[0] = state.history.generation();
  refreshed[1] = state.warning.has_value();
  core.notices_derived_from = refreshed;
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

namespace {

// Loading ends with a refresh; its failure is already in both warnings, and
// loading goes on regardless.
const core::LoadStepRegistration refresh_after_load{
    [](runtime::Core& core, std::uint64_t now) { (void)refresh_notifications(core, now); }};

// Every maintenance tick ends with a refresh; a failed merge stands as the
// notification warning the state shows.
const commands::TickStoreStepRegistration refresh_on_tick{
    [](runtime::Store<runtime::Core>& store, std::uint64_t now) {
      (void)refresh_notifications(store, now);
    }};

// Notices follow only the documents: with them as they were at the last
// refresh, another derives nothing.
const commands::TickWorkRegistration refresh_work{
    [](const runtime::Core& core) { return core.notices_derived_from != notice_inputs(core); }};

}  // namespace

}  // namespace notifications
