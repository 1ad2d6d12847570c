#pragma once
// The user's settings: home shelves, offline mode, library display and the
// download rules. A missing key always takes its value from default_settings,
// never from the settings held before.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "platform/local_time.hpp"
#include "runtime/result.hpp"

namespace preferences {

struct Collection;

inline constexpr std::size_t MAX_HOME_SHELVES = 44;
inline constexpr std::uint32_t MAX_DOWNLOAD_LIMIT_KIB = 1'048'576;
inline constexpr std::uint16_t MINUTES_PER_DAY = 1'440;

// The built-in home shelves; any other shelf is a collection id.
inline constexpr std::array<std::string_view, 4> BUILT_IN_HOME_SHELVES = {"recent", "pinned",
                                                                          "featured", "play-next"};
inline constexpr std::array<std::string_view, 2> LIBRARY_VIEWS = {"grid", "list"};
inline constexpr std::array<std::string_view, 4> LIBRARY_SORTS = {"title", "added", "recent",
                                                                  "playtime"};
inline constexpr std::array<std::string_view, 2> CARD_DENSITIES = {"comfortable", "compact"};

struct Settings {
  std::vector<std::string> home_shelves;
  bool offline = true;
  std::string view;
  std::string sort;
  std::string density;
  bool pause_downloads_while_playing = true;
  bool check_updates_on_start = false;
  std::uint32_t download_limit_kib = 0;
  bool download_schedule = false;
  std::uint16_t download_start = 0;
  std::uint16_t download_end = 360;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// Shelves "recent", "pinned", "featured"; offline on; "grid", "title",
// "comfortable"; pause while playing on; no start-up check; no bandwidth
// limit; no schedule; window 0 to 360.
Settings default_settings();

// At most 44 shelves, none twice, each built in or the id of one of
// `collections`; else "Choose existing home shelves without repeating them.".
Status validate_home_shelves(const Settings& settings, const std::vector<Collection>& collections);

// View, sort and density among their values, the bandwidth limit at most
// 1,048,576 KiB/s, both window minutes below 1,440 and, with the schedule on,
// a start different from the end; else "Unsupported display preference.".
Status validate_display_settings(const Settings& settings);

// Whether minute `minute_of_day` (hour * 60 + minute, local time) lies in the
// window [start, end); a window whose start is not before its end wraps past
// midnight.
bool in_download_window(std::uint16_t start, std::uint16_t end, std::uint32_t minute_of_day);

// True when downloads may run at this local time: always without a schedule,
// else inside the window.
bool downloads_allowed_at(const Settings& settings, const platform::LocalTime& now);

}  // namespace preferences

template <>
struct json::Record<preferences::Settings> {
  using S = preferences::Settings;
  static constexpr std::string_view name = "Settings";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("homeShelves", &S::home_shelves), json::defaulted("offline", &S::offline),
      json::defaulted("view", &S::view), json::defaulted("sort", &S::sort),
      json::defaulted("density", &S::density),
      json::defaulted("pauseDownloadsWhilePlaying", &S::pause_downloads_while_playing),
      json::defaulted("checkUpdatesOnStart", &S::check_updates_on_start),
      json::defaulted("downloadLimitKib", &S::download_limit_kib),
      json::defaulted("downloadSchedule", &S::download_schedule),
      json::defaulted("downloadStart", &S::download_start),
      json::defaulted("downloadEnd", &S::download_end));
  static S make_default();  // default_settings
};
