#pragma once
// The Core's automatic-progress part: the journal with its path, the result
// of the last check per game, and the bookkeeping of cloud synchronisation.
// Only the journal is saved; everything else starts afresh at every launch.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"
#include "progress/automatic_progress_document.hpp"
#include "progress/save_read_cache.hpp"
#include "runtime/restorable.hpp"
#include "runtime/shared.hpp"
#include "runtime/versioned.hpp"

namespace progress {

inline constexpr std::uint64_t SYNC_BACKOFF_START_SECS = 30;
inline constexpr std::uint64_t SYNC_BACKOFF_MAX_SECS = 900;

inline constexpr std::string_view BIND_SAVE_FOLDER_MESSAGE =
    "Bind this game's own save folder. This shared engine format does not include a "
    "game-identity header.";
inline constexpr std::string_view WAITING_FOR_SAVES_MESSAGE =
    "Waiting for this game's save files. Choose its save folder if it uses another location.";
inline constexpr std::string_view NO_PROGRESS_MESSAGE = "No supported progress was found.";
inline constexpr std::string_view CLOUD_SYNCED_MESSAGE =
    "Automatic achievements synced to your connected account.";
inline constexpr std::string_view CLOUD_RETRY_MESSAGE =
    "Automatic achievements are saved locally. Cloud sync will retry while connected.";

// "Tracking 1 readable save file." / "Tracking 3 readable save files."
std::string tracking_message(std::uint64_t valid_files);

// The wait after another failed synchronisation: doubled, at most 900 s.
std::uint64_t next_sync_backoff(std::uint64_t backoff_seconds);

// The result of the last progress check of one game.
struct ProgressStatus {
  std::uint64_t checked_at = 0;
  std::uint64_t files_found = 0;
  std::uint64_t valid_files = 0;
  std::string message;
  std::optional<std::filesystem::path> source;         // the bound folder, if any
  std::map<std::string, std::uint64_t> goal_progress;  // achievement id -> best value

  friend bool operator==(const ProgressStatus&, const ProgressStatus&) = default;
};

struct AutomaticProgressState {
  std::filesystem::path path;                          // automatic-progress-v1.json
  runtime::Shared<AutomaticProgressDocument> journal;  // the saved part
  // What the last pass found, replaced whole by the next.
  runtime::Shared<std::map<std::string, ProgressStatus>> status;
  // In memory only; emptied when a binding changes. Checked against each
  // file before use, so whatever a failed holder left in it is still right:
  // it is not put back (copying it at each pass would cost more).
  SaveReadCache save_read_cache;
  runtime::Versioned<bool> scanning{false};
  runtime::Versioned<std::string> cloud_message;
  runtime::Restorable<std::chrono::steady_clock::time_point> next_sync{};
  runtime::Restorable<std::uint64_t> sync_backoff_seconds{SYNC_BACKOFF_START_SECS};
  runtime::Restorable<std::set<std::string>> synced_keys;
  // A synchronisation request is on its way: another pass sends nothing.
  runtime::Restorable<bool> sync_in_flight{false};
};

// What the page sees of the part (the state document's automaticProgress).
struct AutomaticProgressView {
  std::map<std::string, GameUnlocks> unlocked;
  std::map<std::string, std::filesystem::path> sources;
  std::map<std::string, ProgressStatus> status;
  bool scanning = false;
  std::string cloud_message;

  friend bool operator==(const AutomaticProgressView&, const AutomaticProgressView&) = default;
};

// The five members the page sees, of the journal and what the last pass
// found and of the run-time flags.
AutomaticProgressView automatic_progress_view(const AutomaticProgressDocument& journal,
                                              const std::map<std::string, ProgressStatus>& status,
                                              bool scanning, std::string cloud_message);

// The same of the part as it is now; taken under the Core lock.
AutomaticProgressView snapshot_automatic_progress(const AutomaticProgressState& state);

}  // namespace progress

template <>
struct json::Record<progress::ProgressStatus> {
  using S = progress::ProgressStatus;
  static constexpr std::string_view name = "ProgressStatus";
  static constexpr auto fields = std::make_tuple(
      json::required("checkedAt", &S::checked_at), json::required("filesFound", &S::files_found),
      json::required("validFiles", &S::valid_files), json::required("message", &S::message),
      json::required("source", &S::source), json::required("goalProgress", &S::goal_progress));
};

template <>
struct json::Record<progress::AutomaticProgressView> {
  using V = progress::AutomaticProgressView;
  static constexpr std::string_view name = "AutomaticProgressView";
  static constexpr auto fields = std::make_tuple(
      json::required("unlocked", &V::unlocked), json::required("sources", &V::sources),
      json::required("status", &V::status), json::required("scanning", &V::scanning),
      json::required("cloudMessage", &V::cloud_message));
};
