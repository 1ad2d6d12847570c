#pragma once
// The Core's notification part: the history file, the history, and the
// warning that blocks it for the rest of the run once set.
#include <filesystem>
#include <optional>
#include <string>

#include "notifications/notification_history.hpp"
#include "runtime/shared.hpp"
#include "runtime/versioned.hpp"

namespace notifications {

struct NotificationState {
  std::filesystem::path path;
  runtime::Shared<NotificationHistory> history;
  // Set when the file could not be opened at start-up or a refresh could not
  // save; while it stands nothing is merged or written.
  runtime::Versioned<std::optional<std::string>> warning;
};

// A notice that a refresh may merge: `show` false records its id as seen
// without listing it.
struct NoticeCandidate {
  Notice notice;
  bool show = true;
};

}  // namespace notifications
