/*
 * Shrinks a wanted window size to a monitor's work area, each dimension by itself, and finds that
 * area through GDK.
 */
#include "platform/linux/gtk/window_size.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace platform::gtk {

FittedSize fit_window_size(WindowSize wanted, WindowSize minimum,
                           std::optional<WindowSize> work_area) {
  // An unknown or empty area leaves the size alone.
  if (!work_area || work_area->width <= 0 || work_area->height <= 0) return {wanted, false};
  // The minimum wins over the room: want 1280, least 900, room 800 gives 900. A wanted size below
  // the minimum is not raised: want 600, least 900, room 1000 gives 600.
  const auto fit = [](int want, int least, int room) {
    return std::max(std::min(want, room), std::min(least, want));
  };
  const WindowSize size{fit(wanted.width, minimum.width, work_area->width),
                        fit(wanted.height, minimum.height, work_area->height)};
  return {size, size.width < wanted.width || size.height < wanted.height};
}

std::optional<WindowSize> primary_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return WindowSize{area.width, area.height};
}

}  // namespace platform::gtk
