/*
 * Checks that an exception thrown while the store's lock is held poisons the store, and that its
 * message names both the broken rule and the source file.
 */
#include "runtime/invariant.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/store.hpp"

namespace {

struct Counter {
  int value = 0;
};

TEST(Invariant, ABrokenOneInsideTheCoreLockPoisonsTheStoreAndNamesWhatBroke) {
  runtime::Store<Counter> store(Counter{});
  std::string said;
  try {
    // Declared inside the try block, so unwinding destroys the guard before poisoned() is asked.
    auto guard = store.lock();
    ASSERT_TRUE(guard);
    runtime::verify(true, "holds");
    (*guard)->value = 1;
    runtime::verify((*guard)->value == 2, "the counter moved by two");
  } catch (const std::logic_error& fault) {
    said = fault.what();
  }
  EXPECT_NE(said.find("broken invariant: the counter moved by two"), std::string::npos) << said;
  EXPECT_NE(said.find("invariant_test.cpp"), std::string::npos) << said;
  EXPECT_TRUE(store.poisoned());
}

}  // namespace
