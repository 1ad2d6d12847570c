/*
 * Pins the text that json::write produces from a value tree: member order, escaping, layout,
 * number forms and the refusal of invalid UTF-8. Small helpers reduce a write to a plain string
 * for comparison. Some tests parse the written text again, so the writer also has to agree with
 * json::parse.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/reader.hpp"

namespace {

// append_member adds at the end, so the tree holds its members in the order of the list, which the
// expected texts rely on.
json::Value object_in_order(std::initializer_list<std::pair<const char*, json::Value>> ms) {
  json::Value v = json::Value::object();
  for (const auto& [k, x] : ms) json::append_member(v, k, x);
  return v;
}

std::string compact(const json::Value& v) {
  auto out = json::write(v, json::Form::compact);
  // The error is streamed only if the check fails, so a successful result is never asked for one.
  EXPECT_TRUE(out) << out.error();
  return out ? *out : "";
}

std::string pretty(const json::Value& v) {
  auto out = json::write(v, json::Form::pretty);
  EXPECT_TRUE(out) << out.error();
  return out ? *out : "";
}

TEST(Write, KeepsTheOrderMembersWereAddedIn) {
  const auto v = object_in_order({{"zeta", 1}, {"alpha", 2}, {"Mid", 3}});
  EXPECT_EQ(compact(v), R"({"zeta":1,"alpha":2,"Mid":3})");
}

struct Escape {
  std::string text;
  std::string written;
};

TEST(Write, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  const Escape cases[] = {
      {"\x01\t/\xC3\xA9", "\"\\u0001\\t/\xC3\xA9\""},
      {"\"\\", R"("\"\\")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {std::string("\0\x0b\x1f", 3), R"("\u0000\u000b\u001f")"},
      {"\x7f \xC2\x85 \xE2\x80\xA8 \xF0\x9F\x98\x80",
       "\"\x7f \xC2\x85 \xE2\x80\xA8 \xF0\x9F\x98\x80\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compact(json::Value(c.text)), c.written);
    // Keys are escaped by the same rule.
    json::Value keyed = json::Value::object();
    json::append_member(keyed, c.text, 0);
    EXPECT_EQ(compact(keyed), "{" + c.written + ":0}");
  }
}

TEST(Write, PrettyFormIndentsByTwoSpacesAndEndsAtTheLastBracket) {
  const auto v = object_in_order({
      {"empty", json::Value::array()},
      {"none", json::Value::object()},
      {"list", json::Value::array({1, "two"})},
      {"nested", object_in_order({{"x", nullptr}, {"y", true}})},
      {"n", -3},
  });
  EXPECT_EQ(pretty(v),
            "{\n"
            "  \"empty\": [],\n"
            "  \"none\": {},\n"
            "  \"list\": [\n"
            "    1,\n"
            "    \"two\"\n"
            "  ],\n"
            "  \"nested\": {\n"
            "    \"x\": null,\n"
            "    \"y\": true\n"
            "  },\n"
            "  \"n\": -3\n"
            "}");
  EXPECT_EQ(compact(v),
            R"({"empty":[],"none":{},"list":[1,"two"],"nested":{"x":null,"y":true},"n":-3})");
  EXPECT_EQ(pretty(json::Value::array()), "[]");
  EXPECT_EQ(pretty(json::Value::object()), "{}");
}

struct Number {
  json::Value value;
  std::string written;
};

TEST(Write, NumbersKeepTheirKind) {
  // The smallest 64-bit integer is spelled as a subtraction because 9223372036854775808 does not
  // fit a signed literal. Whole doubles keep their .0, so they read back as doubles.
  const Number cases[] = {
      {json::Value(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {json::Value(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
      {json::Value(0), "0"},
      {json::Value(1.0), "1.0"},
      {json::Value(100.0), "100.0"},
      {json::Value(0.1), "0.1"},
      {json::Value(-2.5), "-2.5"},
      {json::Value(1e300), "1e+300"},
      {json::Value(std::numeric_limits<double>::quiet_NaN()), "null"},
      {json::Value(std::numeric_limits<double>::infinity()), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(c.value), c.written);
}

TEST(Write, FloatsReadBackAsTheSameDouble) {
  for (double d : {0.1, 1.0 / 3.0, 123456789.125, 5e-324, 1.7976931348623157e308, -0.0}) {
    const std::string text = json::format_float(d);
    auto back = json::parse(text);
    ASSERT_TRUE(back) << text;
    EXPECT_TRUE(back->is_number_float()) << text;
    EXPECT_EQ(back->get<double>(), d) << text;
  }
}

TEST(Write, InvalidUtf8FailsTheWholeWrite) {
  const std::string bad[] = {"\xFF", "a\xC3", "\xED\xA0\x80", "\xC0\xAF"};
  for (const auto& b : bad) {
    // Each bad text is tried as the whole value, inside a nested array and as a key. In the nested
    // case valid members come before it, yet the write must still fail as a whole.
    for (const auto& v : {json::Value(b), object_in_order({{"ok", json::Value::array({1, b})}}),
                          object_in_order({{b.c_str(), 1}})}) {
      for (auto form : {json::Form::compact, json::Form::pretty}) {
        auto out = json::write(v, form);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), "path contains invalid UTF-8 characters");
      }
    }
  }
}

TEST(Write, AppendAddsToWhatIsThere) {
  std::string out = "reply:";
  ASSERT_TRUE(json::append(out, json::Value::array({1, 2}), json::Form::compact));
  EXPECT_EQ(out, "reply:[1,2]");
}

TEST(Write, WhatIsWrittenReadsBackTheSame) {
  // The text is already in the writer's own form, with a lower-case escape and a bare / and é, so
  // parsing and writing it must give back the same bytes.
  const std::string text = R"({"a":[1,-2,3.5,"\u0001x/é",{"b":null,"c":[]}],"d":{},"e":"\"\\\t"})";
  auto v = json::parse(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(compact(*v), text);
  EXPECT_EQ(compact(*json::parse(pretty(*v))), compact(*v));
}

}  // namespace
