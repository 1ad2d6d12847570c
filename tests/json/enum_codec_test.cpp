/*
 * Checks that turning an enum value into its name throws for a value beyond the name table.
 */
#include "json/enum_codec.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace {

enum class Shade { light, dark, unnamed };

}  // namespace

template <>
struct json::EnumNames<Shade> {
  // Entries stand in enumerator order; unnamed is 2, one past the end.
  static constexpr std::array<std::string_view, 2> names = {"light", "dark"};
};

namespace {

TEST(Invariant, AnEnumValueWithoutANameIsAFaultNotAReadPastTheTable) {
  EXPECT_EQ(json::enum_name(Shade::dark), "dark");
  EXPECT_THROW(json::enum_name(Shade::unnamed), std::logic_error);
}

}  // namespace
