/*
 * Checks that a record description turns a parsed JSON value into a Sample and back. The text is
 * parsed first and the record is read from the resulting tree, so errors carry no line or column.
 */
#include <gtest/gtest.h>

#include "json/record.hpp"

namespace {
struct Sample {
  std::uint32_t count = 7;
  std::optional<std::string> label;
  std::map<std::string, bool> flags;
};
}  // namespace

template <>
struct json::Record<Sample> {
  static constexpr std::string_view name = "Sample";
  static constexpr auto fields = std::make_tuple(json::required("count", &Sample::count),
                                                 json::defaulted("label", &Sample::label),
                                                 json::defaulted("flags", &Sample::flags));
};

TEST(RecordFromValue, ReadsObjectAndArrayForms) {
  auto a = json::from_value<Sample>(json::Value::parse(R"({"count":3,"flags":{"b":true}})"));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->count, 3u);
  EXPECT_FALSE(a->label);
  // An array is matched to the fields by position, and an empty one fails because count, the first
  // field, is required.
  auto b = json::from_value<Sample>(json::Value::parse("[]"));
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "invalid length 0, expected struct Sample with 3 elements");
  auto c = json::from_value<Sample>(json::Value::parse(R"({"count":-1})"));
  EXPECT_EQ(c.error(), "invalid value: integer `-1`, expected u32");
  auto d = json::from_value<Sample>(json::Value::parse(R"({"count":1.0})"));
  EXPECT_EQ(d.error(), "invalid type: floating point `1.0`, expected u32");
  auto e = json::from_value<Sample>(json::Value::parse(R"({"label":"x"})"));
  EXPECT_EQ(e.error(), "missing field `count`");
  // label has no value in a fresh Sample, yet its key is written, as null.
  EXPECT_EQ(json::to_value(Sample{}).dump(), R"({"count":7,"label":null,"flags":{}})");
}
