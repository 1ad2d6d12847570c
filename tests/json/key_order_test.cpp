/*
 * Checks the key-order test and the sorting function together over nested objects, arrays, plain
 * values and repeated keys; one misplaced or repeated key must be noticed at the depths tried
 * here.
 */
#include "json/key_order.hpp"

#include <gtest/gtest.h>

#include "json/reader.hpp"

namespace {

TEST(KeyOrder, SortedCheckSeesEveryDepthAndRepeats) {
  const struct {
    const char* text;
    bool sorted;
  } cases[] = {
      {R"({"A":1,"a":{"b":[{"x":1,"y":2}],"c":null},"é":2})", true},
      {R"([1,"b",{"a":1}])", true},
      {R"({})", true},
      {R"(7)", true},
      {R"({"b":1,"a":2})", false},
      {R"({"a":{"z":1,"y":2}})", false},
      {R"({"a":[{"ok":1},{"z":1,"y":2}]})", false},
      {R"({"a":1,"a":2})", false},  // a repeated key is not yet in its sorted form
      {R"({"a":1,"B":2})", false},  // byte order: "B" < "a"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const json::Value value = json::parse(c.text).value();
    EXPECT_EQ(json::has_sorted_keys(value), c.sorted);
    // Sorting must give a passing value for the repeated key too, not just for misplaced ones.
    EXPECT_TRUE(json::has_sorted_keys(json::with_sorted_keys(value)));
  }
}

}  // namespace
