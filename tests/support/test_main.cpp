// The test binaries' entry point: the launcher's commands and steps are
// registered first, as the launcher's own main registers them, so a test
// dispatches, loads and ticks as the running launcher does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/registration.hpp"
#include "runtime/registry.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  app::register_all(runtime::Registry::process());
  return RUN_ALL_TESTS();
}
