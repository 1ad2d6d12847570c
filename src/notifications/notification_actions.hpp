#pragma once
// What the page does to the notification history: mark a notice read or
// unread, dismiss it, mark everything read, switch a category. The caller
// holds the Core lock.
#include <optional>
#include <string_view>

#include "notifications/notification_state.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"

namespace notifications {

// "read", "unread", "dismiss", "read-all" or "category" (matched exactly) on a
// copy of the history, saved with save_notification_history (whose failure,
// the standing warning included, is the action's). Failures of their own:
// "Notification is no longer in history.", "Choose a notification
// category.", "Choose whether to enable the category.", "Unknown
// notification action.".
Status apply_notification_action(NotificationState& state, std::string_view action,
                                 std::string_view id, std::optional<bool> enabled,
                                 const platform::Clock& clock = platform::system_clock());

}  // namespace notifications
