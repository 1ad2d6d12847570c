#pragma once
// The notification history at start-up: loading notifications-v1.json, the
// fallback when it cannot be used, saving, merging candidates and the
// refresh that the loader, the maintenance ticker and snapshot run.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "library/notification_state.hpp"
#include "progress/achievement_registry.hpp"
#include "runtime/result.hpp"

namespace runtime {
struct Core;
}

namespace library {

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
// makes it the state's history.
Status save_notification_history(NotificationState& state, NotificationHistory history,
                                 std::uint64_t now);

// Merges candidates into a copy of the history and saves it when something
// changed; succeeds without change while a warning stands.
Status merge_notices(NotificationState& state, const std::vector<NoticeCandidate>& candidates,
                     std::uint64_t now);

// The candidate notices of the Core's current state (see the sources'
// derive_notices).
std::vector<NoticeCandidate> derive_notices(
    const runtime::Core& core, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

// Derives and merges under the lock the caller holds; a failed merge sets
// both the notification warning and the Core's warning to
// NOTIFICATIONS_NOT_SAVED + the failure, and returns the failure (callers
// drop it). Callers that can let go of the lock meanwhile use the store's
// refresh_notifications (notice_refresh.hpp).
Status refresh_notifications(runtime::Core& core, std::uint64_t now);

}  // namespace library
