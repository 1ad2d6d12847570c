#pragma once
// The documents of the data folder, by file name.
#include <string_view>

namespace core {

inline constexpr std::string_view NOTIFICATIONS_FILE = "notifications-v1.json";
inline constexpr std::string_view AUTOMATIC_PROGRESS_FILE = "automatic-progress-v1.json";
inline constexpr std::string_view LIBRARY_FILE = "library-v1.json";
inline constexpr std::string_view PREFERENCES_FILE = "preferences-v1.json";
inline constexpr std::string_view RELEASES_FILE = "releases-v1.json";
inline constexpr std::string_view DOWNLOADS_FILE = "downloads-v1.json";
// Not loaded at start-up: the chart commands read it when they need it.
inline constexpr std::string_view CHARTS_FILE = "public-charts-v1.json";

}  // namespace core
