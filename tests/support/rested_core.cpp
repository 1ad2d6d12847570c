/*
 * Builds a test Core that has already been through one notification refresh.
 */
#include "support/rested_core.hpp"

#include <gtest/gtest.h>

#include "notifications/notice_refresh.hpp"
#include "support/launch_fixtures.hpp"

namespace test_support {

runtime::Core make_rested_test_core(const std::filesystem::path& data_folder) {
  std::filesystem::create_directories(data_folder);
  auto core = make_test_core(data_folder);
  // Set before the refresh, so that it already works with this history path.
  core.notifications.path = data_folder / "notifications-v1.json";
  EXPECT_TRUE(notifications::refresh_notifications(core, 1));
  return core;
}

}  // namespace test_support
