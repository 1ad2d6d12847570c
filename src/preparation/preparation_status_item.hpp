#pragma once
// What the state document lists of one data preparation, and the finished
// ones the Core keeps until the next run of the game: written compact.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace preparation {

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

}  // namespace preparation

template <>
struct json::Record<preparation::PreparationStatusItem> {
  static constexpr std::string_view name = "PreparationStatusItem";
  static constexpr auto fields =
      std::make_tuple(json::required("gameId", &preparation::PreparationStatusItem::game_id),
                      json::required("status", &preparation::PreparationStatusItem::status),
                      json::required("seconds", &preparation::PreparationStatusItem::seconds),
                      json::required("message", &preparation::PreparationStatusItem::message));
};
