#pragma once
// Small records that exist only in replies to the page: the items of the
// state document's `running` and `preparations` lists and the summaries of
// the release checks and of queueing updates. All are written compact.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.hpp"

namespace runtime {

// One game process tracked by the launcher.
struct RunningGame {
  std::string game_id;
  std::uint32_t pid = 0;
  std::uint64_t started_at = 0;  // launch time, ms since the Unix epoch
  std::uint64_t seconds = 0;     // whole seconds on the monotonic clock since launch

  bool operator==(const RunningGame&) const = default;
};

inline constexpr std::string_view PREPARATION_RUNNING_MESSAGE =
    "Preparing your original ISO locally. Closing lanternoak cancels preparation.";
inline constexpr std::string_view PREPARATION_COMPLETE_MESSAGE =
    "Original data prepared by OpenGOAL. Your ISO was processed locally.";
inline constexpr std::string_view PREPARATION_FAILED_MESSAGE =
    "Preparation stopped or failed. Check .lanternoak-setup.log in the game folder and the "
    "developer's ISO requirements; no original data was uploaded.";

// One data preparation of a game's original data: "preparing" while the
// extractor runs, "complete" or "failed" once it has ended.
struct PreparationStatusItem {
  std::string game_id;
  std::string status;
  std::uint64_t seconds = 0;
  std::string message;

  bool operator==(const PreparationStatusItem&) const = default;
};

// Reply of the two release checks over several games.
struct ReleaseCheckSummary {
  std::uint64_t checked = 0;
  std::uint64_t available = 0;
  std::vector<std::string> errors;
};

// Reply of queue_updates.
struct QueueUpdatesReply {
  std::uint64_t queued = 0;
  std::uint64_t skipped = 0;
};

}  // namespace runtime

template <>
struct json::Record<runtime::RunningGame> {
  static constexpr std::string_view name = "RunningGame";
  static constexpr auto fields =
      std::make_tuple(json::required("gameId", &runtime::RunningGame::game_id),
                      json::required("pid", &runtime::RunningGame::pid),
                      json::required("startedAt", &runtime::RunningGame::started_at),
                      json::required("seconds", &runtime::RunningGame::seconds));
};

template <>
struct json::Record<runtime::PreparationStatusItem> {
  static constexpr std::string_view name = "PreparationStatusItem";
  static constexpr auto fields =
      std::make_tuple(json::required("gameId", &runtime::PreparationStatusItem::game_id),
                      json::required("status", &runtime::PreparationStatusItem::status),
                      json::required("seconds", &runtime::PreparationStatusItem::seconds),
                      json::required("message", &runtime::PreparationStatusItem::message));
};

template <>
struct json::Record<runtime::ReleaseCheckSummary> {
  static constexpr std::string_view name = "ReleaseCheckSummary";
  static constexpr auto fields =
      std::make_tuple(json::required("checked", &runtime::ReleaseCheckSummary::checked),
                      json::required("available", &runtime::ReleaseCheckSummary::available),
                      json::required("errors", &runtime::ReleaseCheckSummary::errors));
};

template <>
struct json::Record<runtime::QueueUpdatesReply> {
  static constexpr std::string_view name = "QueueUpdatesReply";
  static constexpr auto fields =
      std::make_tuple(json::required("queued", &runtime::QueueUpdatesReply::queued),
                      json::required("skipped", &runtime::QueueUpdatesReply::skipped));
};
