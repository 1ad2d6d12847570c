/*
 * Edits a copy of the history and passes it to the save, so a refused action or a failed save
 * leaves the state as it was. Unknown ids, categories and actions return before the save is
 * reached.
 */
#include "notifications/notification_actions.hpp"

#include <algorithm>
#include <string>

#include "documents/unix_millis.hpp"
#include "notifications/notifications_loading.hpp"

namespace notifications {

Status apply_notification_action(NotificationState& state, std::string_view action,
                                 std::string_view id, std::optional<bool> enabled,
                                 const platform::Clock& clock) {
  NotificationHistory next = state.history;
  auto& items = next.items;
  const auto find_item = [&] {
    return std::find_if(items.begin(), items.end(), [&](const Notice& n) { return n.id == id; });
  };
  const auto gone = [] { return fail("Notification is no longer in history."); };
  if (action == "read" || action == "unread") {
    auto item = find_item();
    if (item == items.end()) return gone();
    // Zero is the unread mark; reading a notice a second time stamps it with the newer time.
    item->read_at = action == "read" ? documents::now_unix_millis(clock) : 0;
  } else if (action == "dismiss") {
    if (find_item() == items.end()) return gone();
    // The id stays in `seen`, so the next merge does not list the notice again.
    std::erase_if(items, [&](const Notice& n) { return n.id == id; });
  } else if (action == "read-all") {
    for (auto& n : items)
      if (n.read_at == 0) n.read_at = documents::now_unix_millis(clock);
  } else if (action == "category") {
    if (!is_notification_category(id)) return fail("Choose a notification category.");
    if (!enabled) return fail("Choose whether to enable the category.");
    // The category check above keeps the map at its three known keys, without which validation
    // would refuse the save.
    next.enabled[std::string(id)] = *enabled;
  } else {
    return fail("Unknown notification action.");
  }
  return save_notification_history(state, std::move(next), documents::now_unix_millis(clock));
}

}  // namespace notifications
