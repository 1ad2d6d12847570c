// The test binaries' entry point: the launcher's commands and steps are
// registered first, as the launcher's own main registers them, so a test
// dispatches, loads and ticks as the running launcher does. No host is
// reached until a test maps it to a fake of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/registration.hpp"
#include "runtime/registry.hpp"
#include "support/no_route_out.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  app::register_all(runtime::Registry::process());
  platform::http::set_routing(test_support::no_route_out());
  return RUN_ALL_TESTS();
}
