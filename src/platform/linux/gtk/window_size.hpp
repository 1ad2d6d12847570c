#pragma once
// The main window's first size: the configured size, shrunk to fit the
// monitor's work area (the screen less its panels) but never below the
// window's minimum.
#include <optional>

namespace platform::gtk {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct FittedSize {
  WindowSize size;
  bool shrunk = false;  // the configured size did not fit the work area
};

FittedSize fit_window_size(WindowSize wanted, WindowSize minimum,
                           std::optional<WindowSize> work_area);

// The work area of the primary monitor (the first one when none is
// primary), or none when the display names no monitor. Needs GTK started.
std::optional<WindowSize> primary_work_area();

}  // namespace platform::gtk
