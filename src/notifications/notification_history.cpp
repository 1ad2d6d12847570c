/*
 * Checks a whole history against the document's rules and stops at the first breach, giving the
 * same message for each. Pulling future times back is a separate step that changes the history,
 * while the check only reads it. A load runs that step first and a save runs the check alone.
 */
#include "notifications/notification_history.hpp"

#include <algorithm>
#include <set>

#include "documents/clock_tolerance.hpp"
#include "text/game_id.hpp"
#include "text/hex_digest.hpp"
#include "text/user_text.hpp"

namespace notifications {
namespace {

// An unread notice passes the last test with its `read_at` of 0, which is not ahead of `now`.
bool valid_notice(const Notice& n, std::uint64_t now) {
  return text::is_sha256_hex(n.id) && is_notification_category(n.category) &&
         text::is_well_formed_game_id(n.game_id) &&
         text::validate_user_text(n.title, NOTICE_TITLE_LIMIT).has_value() &&
         text::validate_user_text(n.message, NOTICE_MESSAGE_LIMIT).has_value() &&
         documents::within_clock_tolerance(n.created_at, now) &&
         documents::within_clock_tolerance(n.read_at, now);
}

}  // namespace

NotificationHistory default_notification_history() {
  return NotificationHistory{};
}

bool is_notification_category(std::string_view text) {
  return std::find(NOTIFICATION_CATEGORIES.begin(), NOTIFICATION_CATEGORIES.end(), text) !=
         NOTIFICATION_CATEGORIES.end();
}

Status validate_notification_history(const NotificationHistory& h, std::uint64_t now) {
  const auto bad = [] {
    return fail("Notification history is invalid. Keep a copy before repairing it.");
  };
  if (h.version != NOTIFICATION_HISTORY_VERSION) return bad();
  if (h.items.size() > MAX_NOTICES) return bad();
  // The views point into the strings of `h`, which outlives both sets, so no id is copied.
  std::set<std::string_view> ids;
  for (const auto& n : h.items)
    if (!ids.insert(n.id).second) return bad();
  if (h.seen.size() > MAX_SEEN_NOTICE_IDS) return bad();
  std::set<std::string_view> seen;
  for (const auto& id : h.seen)
    if (!text::is_sha256_hex(id) || !seen.insert(id).second) return bad();
  // Equal size and every known key present together mean exactly these switches: a fourth key
  // fails the count, and a foreign key in place of "updates" fails the lookup.
  if (h.enabled.size() != NOTIFICATION_CATEGORIES.size()) return bad();
  for (const auto category : NOTIFICATION_CATEGORIES)
    if (!h.enabled.contains(std::string(category))) return bad();
  for (const auto& n : h.items)
    if (!valid_notice(n, now)) return bad();
  return {};
}

// Must run before validation, which would otherwise refuse the whole file for one notice dated two
// days ahead.
void clamp_stored_times(NotificationHistory& history, std::uint64_t now) {
  for (auto& n : history.items) {
    n.created_at = documents::clamp_stored_time(n.created_at, now);
    n.read_at = documents::clamp_stored_time(n.read_at, now);
  }
}

}  // namespace notifications
