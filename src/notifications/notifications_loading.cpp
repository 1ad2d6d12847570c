/*
 * Takes the history from disk into the state and back. Loading gives the starting state, a merge
 * extends a copy of it, and the save checks that copy, writes it and then puts it in the state.
 * The first merge into an uninitialized history only records ids, so facts that already existed
 * raise no notices. A standing warning makes a merge succeed idly but a save fail.
 */
#include "notifications/notifications_loading.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "core/core.hpp"
#include "documents/document_presence.hpp"
#include "documents/document_store.hpp"
#include "notifications/notice_refresh.hpp"

namespace notifications {

namespace {

// With `initialized` false the next merge records its candidates silently; with true it would list
// them.
NotificationHistory fresh_history(bool initialized) {
  NotificationHistory history;  // version 1, nothing seen, every category on
  history.initialized = initialized;
  return history;
}

// Newest first; equal times by ascending id.
bool listed_before(const Notice& a, const Notice& b) {
  if (a.created_at != b.created_at) return a.created_at > b.created_at;
  return a.id < b.id;
}

// Drops the oldest seen ids beyond the limit, keeping the ids of this
// refresh's candidates so a current fact is never raised again.
void trim_seen(std::vector<std::string>& seen, const std::set<std::string>& current) {
  if (seen.size() <= MAX_SEEN_NOTICE_IDS) return;
  // With 4,003 ids the surplus is 3: the three oldest that are not current go, and a current id
  // among them is passed over for the next one. The order of the rest stays.
  std::size_t surplus = seen.size() - MAX_SEEN_NOTICE_IDS;
  std::vector<std::string> kept;
  kept.reserve(MAX_SEEN_NOTICE_IDS + current.size());
  for (auto& id : seen) {
    if (surplus > 0 && !current.contains(id)) {
      --surplus;
      continue;
    }
    kept.push_back(std::move(id));
  }
  seen = std::move(kept);
}

}  // namespace

Result<NotificationState> load_notification_history(std::filesystem::path path, std::uint64_t now) {
  if (documents::document_absent(path))
    return NotificationState{std::move(path), fresh_history(false), std::nullopt};
  auto history =
      TRY(documents::load_local_document<NotificationHistory>(path, MAX_NOTIFICATIONS_FILE_BYTES));
  clamp_stored_times(history, now);
  TRY(validate_notification_history(history, now));
  return NotificationState{std::move(path), std::move(history), std::nullopt};
}

NotificationState fallback_notification_history(std::filesystem::path path,
                                                std::string_view failure) {
  // The warning keeps this empty history from being written over the file that could not be
  // opened.
  return NotificationState{std::move(path), fresh_history(true),
                           std::string(NOTIFICATIONS_NOT_OPENED) + std::string(failure)};
}

Status save_notification_history(NotificationState& state, NotificationHistory history,
                                 std::uint64_t now) {
  if (const auto& warning = state.warning.get()) return fail(*warning);
  TRY(validate_notification_history(history, now));
  // Reserved before the write, so a failure here leaves the file untouched.
  auto room = state.history.reserve();
  TRY(documents::save_local_document(state.path, history, MAX_NOTIFICATIONS_FILE_BYTES));
  state.history.commit(std::move(room), std::move(history));
  return {};
}

Status merge_notices(NotificationState& state, const std::vector<NoticeCandidate>& candidates,
                     std::uint64_t now) {
  if (state.warning->has_value()) return {};
  NotificationHistory next = state.history;
  const bool was_initialized = next.initialized;
  // A first merge saves even without candidates, so that the flag itself reaches the file.
  bool changed = !was_initialized;
  std::set<std::string> seen(next.seen.begin(), next.seen.end());
  std::set<std::string> current;
  // Includes ids seen earlier, since the trim must spare those too.
  for (const auto& candidate : candidates) current.insert(candidate.notice.id);
  for (const auto& candidate : candidates) {
    // The insert also catches an id that occurs twice among the candidates.
    if (!seen.insert(candidate.notice.id).second) continue;
    next.seen.push_back(candidate.notice.id);
    changed = true;
    // A candidate not listed now stays unlisted later, as its id already counts as seen.
    if (candidate.show && was_initialized) next.items.push_back(candidate.notice);
  }
  if (!changed) return {};
  next.initialized = true;
  std::stable_sort(next.items.begin(), next.items.end(), listed_before);
  // The sort put the newest first, so the cut takes the oldest; their ids remain in `seen`.
  if (next.items.size() > MAX_NOTICES) next.items.resize(MAX_NOTICES);
  trim_seen(next.seen, current);
  return save_notification_history(state, std::move(next), now);
}

}  // namespace notifications
