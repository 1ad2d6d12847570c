#include "platform/linux/gtk/desktop_host.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets one environment variable for the scope and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (was_)
      ::setenv(name_, was_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

TEST(DesktopHost, ADisplayThatDoesNotOpenIsNamedBeforeThePageIsServedInstead) {
  const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  const ScopedVariable display("DISPLAY", ":dorvo-no-such-display");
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
