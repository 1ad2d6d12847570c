#pragma once
// The notification history, `notifications-v1.json`: every notice id the
// history ever took in, the notices themselves (newest first) and the
// per-category alert switches. Deriving and merging notices happen elsewhere;
// this is the document and the rules every stored history obeys.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "runtime/result.hpp"

namespace notifications {

inline constexpr std::uint32_t NOTIFICATION_HISTORY_VERSION = 1;
inline constexpr std::size_t MAX_NOTICES = 200;
inline constexpr std::size_t MAX_SEEN_NOTICE_IDS = 4'000;
inline constexpr std::size_t NOTICE_TITLE_LIMIT = 180;
inline constexpr std::size_t NOTICE_MESSAGE_LIMIT = 800;

// `NotificationCategory`: the values of a notice's category and the keys of
// the switches, in the switches' written (byte) order.
inline constexpr std::array<std::string_view, 3> NOTIFICATION_CATEGORIES = {"achievements",
                                                                            "downloads", "updates"};

struct Notice {
  std::string id;  // 64 hex digits: SHA-256 of the event's key text
  std::string category;
  std::string game_id;
  std::string title;
  std::string message;
  std::uint64_t created_at = 0;
  std::uint64_t read_at = 0;  // 0: unread

  friend bool operator==(const Notice&, const Notice&) = default;
};

struct NotificationHistory {
  std::uint32_t version = NOTIFICATION_HISTORY_VERSION;
  bool initialized = false;
  std::vector<std::string> seen;  // oldest first
  std::vector<Notice> items;      // newest first
  std::map<std::string, bool> enabled = {
      {"achievements", true}, {"downloads", true}, {"updates", true}};

  friend bool operator==(const NotificationHistory&, const NotificationHistory&) = default;
};

// Version 1, not initialized, nothing seen, no notices, all three categories
// enabled: what a missing file gives.
NotificationHistory default_notification_history();

bool is_notification_category(std::string_view text);

// Every rule of a stored history: version 1; at most 200 notices with
// distinct ids; at most 4,000 distinct seen ids of 64 hex digits; exactly the
// three switches; per notice a 64-digit hex id, a known category, a game id, a
// title (180) and message (800) that pass the user-text check, and times at
// most a day after `now`. Any breach: "Notification history is invalid. Keep
// a copy before repairing it.".
Status validate_notification_history(const NotificationHistory& history, std::uint64_t now);

// Brings notice times that lie more than a day after `now` back to `now`.
void clamp_stored_times(NotificationHistory& history, std::uint64_t now);

}  // namespace notifications

template <>
struct json::Record<notifications::Notice> {
  using N = notifications::Notice;
  static constexpr std::string_view name = "Notice";
  static constexpr auto fields = std::make_tuple(
      json::required("id", &N::id), json::required("category", &N::category),
      json::required("gameId", &N::game_id), json::required("title", &N::title),
      json::required("message", &N::message), json::required("createdAt", &N::created_at),
      json::required("readAt", &N::read_at));
};

template <>
struct json::Record<notifications::NotificationHistory> {
  using H = notifications::NotificationHistory;
  static constexpr std::string_view name = "Document";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("version", &H::version), json::defaulted("initialized", &H::initialized),
      json::defaulted("seen", &H::seen), json::defaulted("items", &H::items),
      json::defaulted("enabled", &H::enabled));
};
