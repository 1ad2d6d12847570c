/*
 * Checks that a display that cannot be opened yields no desktop host and is named on stderr.
 */
#include "platform/linux/gtk/desktop_host.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_variable.hpp"

namespace {

TEST(DesktopHost, ADisplayThatDoesNotOpenIsNamedBeforeThePageIsServedInstead) {
  // Cleared so that a Wayland session on the test machine cannot open in place of the bad DISPLAY.
  const test_support::ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  const test_support::ScopedVariable display("DISPLAY", ":dorvo-no-such-display");
  testing::internal::CaptureStderr();
  const auto made = platform::gtk::make_desktop_host(config::ApplicationContext{});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(made);
  EXPECT_NE(said.find("Could not open the display DISPLAY=:dorvo-no-such-display: serving the "
                      "page to a browser instead."),
            std::string::npos)
      << said;
}

}  // namespace
