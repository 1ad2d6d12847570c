#include "runtime/invariant.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "runtime/store.hpp"

namespace {

enum class Shade { light, dark, unnamed };

}  // namespace

template <>
struct json::EnumNames<Shade> {
  static constexpr std::array<std::string_view, 2> names = {"light", "dark"};
};

namespace {

struct Counter {
  int value = 0;
};

TEST(Invariant, ABrokenOneInsideTheCoreLockPoisonsTheStoreAndNamesWhatBroke) {
  runtime::Store<Counter> store(Counter{});
  std::string said;
  try {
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

TEST(Invariant, AnEnumValueWithoutANameIsAFaultNotAReadPastTheTable) {
  EXPECT_EQ(json::enum_name(Shade::dark), "dark");
  EXPECT_THROW(json::enum_name(Shade::unnamed), std::logic_error);
}

}  // namespace
