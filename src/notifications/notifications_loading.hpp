#pragma once
// The notification history at start-up: loading notifications-v1.json, the
// fallback when it cannot be used, saving, merging candidates and the
// candidates that a refresh derives (notice_refresh.hpp).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "notifications/notification_state.hpp"
#include "runtime/result.hpp"

namespace notifications {

inline constexpr std::uint64_t MAX_NOTIFICATIONS_FILE_BYTES = 4'194'304;

inline constexpr std::string_view NOTIFICATIONS_NOT_OPENED =
    "Notification history could not be opened. The original file was kept. ";
inline constexpr std::string_view NOTIFICATIONS_NOT_SAVED =
    "Notification history could not be saved. Existing records were kept. ";

// A missing file gives the fresh history (not initialized). Otherwise the
// store's read with a 4 MiB limit, stored times more than a day ahead of
// `now` brought back to `now`, then the history's validation. Writes nothing.
Result<NotificationState> load_notification_history(std::filesystem::path path, std::uint64_t now);

// The empty, initialized history with the warning
// NOTIFICATIONS_NOT_OPENED + `failure`. Never fails.
NotificationState fallback_notification_history(std::filesystem::path path,
                                                std::string_view failure);

// Fails with the standing warning's own text while one stands; otherwise
// validates `history`, writes it through the document store and only then
// makes it the state's history, committed (runtime::Shared::commit).
Status save_notification_history(NotificationState& state, NotificationHistory history,
                                 std::uint64_t now);

// Merges candidates into a copy of the history and saves it when something
// changed; succeeds without change while a warning stands.
Status merge_notices(NotificationState& state, const std::vector<NoticeCandidate>& candidates,
                     std::uint64_t now);
}  // namespace notifications
