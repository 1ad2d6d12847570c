/*
 * Checks how a wanted window size is fitted to the monitor's work area, with a minimum size and
 * with no usable area.
 */
#include "platform/linux/gtk/window_size.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::gtk::fit_window_size;
using platform::gtk::WindowSize;

TEST(WindowSize, TheFirstSizeFitsTheWorkAreaButNotBelowTheMinimum) {
  struct Case {
    const char* what;
    std::optional<WindowSize> work_area;
    WindowSize size;
    bool shrunk;
  };
  // Width and height are limited separately: 1280x773 keeps the width and lowers 840 to 773. An
  // area of 800x600 gives the minimum, 900x640, which still counts as shrunk because it is below
  // 1280x840. A missing or empty area sets no limit.
  const WindowSize wanted{1280, 840}, minimum{900, 640};
  const Case cases[] = {
      {"room to spare", WindowSize{1920, 1050}, {1280, 840}, false},
      {"exactly the wanted size", WindowSize{1280, 840}, {1280, 840}, false},
      {"a 1280x800 screen less a panel", WindowSize{1280, 773}, {1280, 773}, true},
      {"narrower and lower", WindowSize{1024, 700}, {1024, 700}, true},
      {"below the minimum", WindowSize{800, 600}, {900, 640}, true},
      {"no monitor known", std::nullopt, {1280, 840}, false},
      {"an empty work area", WindowSize{0, 0}, {1280, 840}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fitted = fit_window_size(wanted, minimum, c.work_area);
    EXPECT_EQ(fitted.size, c.size);
    EXPECT_EQ(fitted.shrunk, c.shrunk);
  }
  // A minimum above the wanted size never grows the window past what was asked.
  EXPECT_EQ(fit_window_size({800, 600}, minimum, WindowSize{700, 500}).size,
            (WindowSize{800, 600}));
}

}  // namespace
