/*
 * Supplies the default settings, checks the values of given ones and decides whether downloads may
 * run at a given minute. Shelves are checked apart from the display values because they need the
 * collections. The window test relies on the display check for bounds below 1,440 and does no
 * range check itself.
 */
#include "preferences/settings.hpp"

#include <algorithm>
#include <set>

#include "preferences/collection.hpp"

namespace preferences {
namespace {

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view text) {
  return std::find(names.begin(), names.end(), text) != names.end();
}

}  // namespace

Settings default_settings() {
  Settings s;
  s.home_shelves = {"recent", "pinned", "featured"};
  s.view = "grid";
  s.sort = "title";
  s.density = "comfortable";
  return s;
}

Status validate_home_shelves(const Settings& settings, const std::vector<Collection>& collections) {
  static const std::string message = "Choose existing home shelves without repeating them.";
  if (settings.home_shelves.size() > MAX_HOME_SHELVES) return fail(message);
  std::set<std::string_view> seen;
  for (const auto& shelf : settings.home_shelves) {
    // The set's views point into `settings.home_shelves`, which stays unchanged here; a second
    // "recent" is refused even though it is built in.
    if (!seen.insert(shelf).second) return fail(message);
    if (one_of(BUILT_IN_HOME_SHELVES, shelf)) continue;
    const bool is_collection = std::any_of(collections.begin(), collections.end(),
                                           [&](const Collection& c) { return c.id == shelf; });
    if (!is_collection) return fail(message);
  }
  return {};
}

Status validate_display_settings(const Settings& s) {
  // Equal bounds are refused only while the schedule is on; 0 to 0 may stay stored with it off.
  const bool ok = one_of(LIBRARY_VIEWS, s.view) && one_of(LIBRARY_SORTS, s.sort) &&
                  one_of(CARD_DENSITIES, s.density) &&
                  s.download_limit_kib <= MAX_DOWNLOAD_LIMIT_KIB &&
                  s.download_start < MINUTES_PER_DAY && s.download_end < MINUTES_PER_DAY &&
                  !(s.download_schedule && s.download_start == s.download_end);
  if (!ok) return fail("Unsupported display preference.");
  return {};
}

bool in_download_window(std::uint16_t start, std::uint16_t end, std::uint32_t minute_of_day) {
  if (start < end) return start <= minute_of_day && minute_of_day < end;
  // For 1,320 to 360, minute 1,380 passes the first test and 100 the second, while 720 fails both;
  // equal bounds would admit every minute.
  return minute_of_day >= start || minute_of_day < end;
}

bool downloads_allowed_at(const Settings& settings, const platform::LocalTime& now) {
  if (!settings.download_schedule) return true;
  return in_download_window(settings.download_start, settings.download_end, now.minute_of_day);
}

}  // namespace preferences

preferences::Settings json::Record<preferences::Settings>::make_default() {
  return preferences::default_settings();
}
