/*
 * Checks that slow_heap_scavenger() sets the allocator's period to 10,000 ms, finding the variable
 * by symbol name and skipping where it is absent.
 */
#include "platform/linux/gtk/heap_scavenger.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(HeapScavenger, WakesEveryTenSecondsWhereTheAllocatorHasTheSetting) {
  auto* period = static_cast<double*>(::dlsym(RTLD_DEFAULT, "pas_scavenger_period_in_milliseconds"));
  if (!period) GTEST_SKIP() << "this WebKit's allocator has no scavenger period";
  EXPECT_TRUE(platform::gtk::slow_heap_scavenger());
  EXPECT_EQ(*period, 10000.0);
}

}  // namespace
