/*
 * Pins down the JSON reader: which texts json::parse takes, what it builds from them, and the
 * exact message and position when it refuses. Several tests are tables of texts with expected
 * results, run through one loop that prints the text on failure. Accepted values are compared
 * through their dump, and numbers also by stored type. The rest covers repeated keys,
 * json::locate, which maps a path in the value back to a place in the text, and special bytes at
 * each offset in a string.
 */
#include "json/reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/text_reader.hpp"

namespace {

// nested(2) is "[[]]". The tables below accept 127 levels and refuse 128.
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Each level opens with five characters, so the 128th brace stands at column 127 * 5 + 1 = 636,
// where the refusal is expected.
std::string nested_objects(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += "{\"a\":";
  s += "1";
  s += std::string(depth, '}');
  return s;
}

struct Accepted {
  std::string text;
  std::string dump;  // nlohmann's own dump of what was read
};

TEST(Parse, AcceptsWellFormedTexts) {
  const Accepted cases[] = {
      {"  \t\r\n{\"a\" : [1, true, false, null]}\n\r\t ", R"({"a":[1,true,false,null]})"},
      {"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", R"("\" \\ / \b \f \n \r \t")"},
      {R"("\u00e9\u20AC")", "\"\xC3\xA9\xE2\x82\xAC\""},
      {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {"\"\xF0\x9F\x98\x80 \xC3\xA9\"", "\"\xF0\x9F\x98\x80 \xC3\xA9\""},
      {"[]", "[]"},
      {"{}", "{}"},
      {"0", "0"},
      {"-0", "0"},
      {"\"\"", "\"\""},
      {nested(127), nested(127)},
      {nested_objects(127), nested_objects(127)},
      // Runs of spaces longer than a word, across words and to the end.
      {std::string(13, ' ') + "[\n" + std::string(9, ' ') + "1,\n\t" + std::string(16, ' ') + "2" +
           std::string(17, ' ') + "]" + std::string(8, ' '),
       "[1,2]"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    EXPECT_EQ(v->dump(), c.dump) << c.text;
  }
}

// In the table below, error is the whole message; in the test of single bytes it stops before the
// position, which is appended there.
struct Refused {
  std::string text;
  std::string error;
};

TEST(Parse, RefusesMalformedTextsWithLineAndColumn) {
  // Columns start at 1. An early end is reported one past the last character, so "[1" gives column
  // 3, while an unexpected character is reported at its own column. A number out of range points
  // to its first character, and a lone surrogate to the last hex digit read.
  const Refused cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"   ", "EOF while parsing a value at line 1 column 4"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}\n\n  {}", "trailing characters at line 3 column 3"},
      {"[1]\f", "trailing characters at line 1 column 4"},
      {"[1]\v", "trailing characters at line 1 column 4"},
      {"[1]" + std::string(11, ' ') + "\f", "trailing characters at line 1 column 15"},
      {std::string(20, ' ') + "x", "expected value at line 1 column 21"},
      {"\xC2\xA0[1]", "expected value at line 1 column 1"},
      {nested(128), "recursion limit exceeded at line 1 column 128"},
      {nested_objects(128), "recursion limit exceeded at line 1 column 636"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1", "EOF while parsing a list at line 1 column 3"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"tru", "EOF while parsing a value at line 1 column 4"},
      {"nul1", "expected ident at line 1 column 4"},
      {"'a'", "expected value at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 3"},
      {"1.e3", "invalid number at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 2"},
      {"-a", "invalid number at line 1 column 2"},
      {"+1", "expected value at line 1 column 1"},
      {"1e", "EOF while parsing a value at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 1"},
      {"NaN", "expected value at line 1 column 1"},
      {"\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\ud83d\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud83d\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ude00\"", "lone trailing surrogate in hex escape at line 1 column 7"},
      {"\"\xFF\"", "invalid UTF-8 in string at line 1 column 2"},
      {"\"\xC3\"", "invalid UTF-8 in string at line 1 column 2"},
      {"\"\xC0\xAF\"", "invalid UTF-8 in string at line 1 column 2"},          // overlong "/"
      {"\"\xED\xA0\x80\"", "invalid UTF-8 in string at line 1 column 2"},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", "invalid UTF-8 in string at line 1 column 2"},  // above U+10FFFF
      {"{\"\xC3\xA9\":x}", "expected value at line 1 column 6"},  // columns count characters
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_FALSE(v) << c.text << " was read as " << v->dump();
    EXPECT_EQ(v.error(), c.error) << c.text;
  }
}

struct NumberCase {
  std::string text;
  json::Value::value_t type;
  std::string dump;
};

TEST(Parse, KeepsTheLexicalKindOfNumbers) {
  using T = json::Value::value_t;
  // Without a fraction or exponent, a number is unsigned up to 2^64 - 1, or signed if it has a
  // minus sign, down to -2^63; beyond either end it becomes floating. A fraction or exponent makes
  // it floating even if the value is whole, so 1e2 dumps as 100.0. A number too small to hold
  // becomes zero, whereas 1e400 is refused in the table above.
  const NumberCase cases[] = {
      {"1", T::number_unsigned, "1"},
      {"18446744073709551615", T::number_unsigned, "18446744073709551615"},
      {"18446744073709551616", T::number_float, "1.8446744073709552e+19"},
      {"-1", T::number_integer, "-1"},
      {"-9223372036854775808", T::number_integer, "-9223372036854775808"},
      {"-9223372036854775809", T::number_float, "-9.223372036854776e+18"},
      // Up to 19 digits are taken as they are scanned, 20 go the long way.
      {"9999999999999999999", T::number_unsigned, "9999999999999999999"},
      {"10000000000000000000", T::number_unsigned, "10000000000000000000"},
      {"-999999999999999999", T::number_integer, "-999999999999999999"},
      {"-9223372036854775807", T::number_integer, "-9223372036854775807"},
      {"-0", T::number_integer, "0"},
      {"[7,-8]", T::array, "[7,-8]"},
      {"125.5", T::number_float, "125.5"},
      {"125e1", T::number_float, "1250.0"},
      {"1.0", T::number_float, "1.0"},
      {"1e2", T::number_float, "100.0"},
      {"1E+2", T::number_float, "100.0"},
      {"-0.5e-1", T::number_float, "-0.05"},
      {"1e-400", T::number_float, "0.0"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    // The dump can't tell signed from unsigned, so the type is checked as well.
    EXPECT_EQ(v->type(), c.type) << c.text;
    EXPECT_EQ(v->dump(), c.dump) << c.text;
  }
}

TEST(Parse, DuplicateKeysAreKeptInOrderOrTheLaterWins) {
  const std::string text = R"({"a":1,"b":2,"a":3})";
  auto kept = json::parse(text, json::DuplicateKeys::keep);
  ASSERT_TRUE(kept);
  const auto& ms = json::members(*kept);
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(ms[0].first, "a");
  EXPECT_EQ(ms[2].first, "a");
  EXPECT_EQ(ms[2].second, 3);

  auto later = json::parse(text, json::DuplicateKeys::later_wins);
  ASSERT_TRUE(later);
  // The first "a" keeps its place and takes the later value, so it still comes before "b".
  EXPECT_EQ(later->dump(), R"({"a":3,"b":2})");
}

TEST(Parse, LaterWinsStaysRightInLargeObjects) {
  std::string text = "{";
  for (int i = 0; i < 200; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Repeats k0, k7 and so on up to k196: 29 keys get a new value and none is added, so the size is
  // 200 plus "last". k1 is not repeated and keeps its number.
  for (int i = 0; i < 200; i += 7) text += "\"k" + std::to_string(i) + "\":\"again\",";
  text += "\"last\":true}";
  auto v = json::parse(text, json::DuplicateKeys::later_wins);
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(v->size(), 201u);
  EXPECT_EQ((*v)["k0"], "again");
  EXPECT_EQ((*v)["k1"], 1);
  EXPECT_EQ((*v)["k196"], "again");
  EXPECT_EQ(json::members(*v)[196].first, "k196");  // a replaced member keeps its place
}

// path holds member or element indexes from the root; an empty one means the whole value. at_key
// asks for the member's key in place of its value.
struct LocateCase {
  std::vector<std::size_t> path;
  bool at_key;
  json::TextPosition at;
};

TEST(Locate, FindsTheLastCharacterOfAValueOrKey) {
  const std::string text =
      "{\n"
      "  \"a\": [1, 22, {\"x\": \"]}\\\"\"}],\n"
      "  \"\xC3\xA9t\xC3\xA9\": {\"y\": null, \"y\": false},\n"
      "  \"c\": 1.5e3\n"
      "}";
  ASSERT_TRUE(json::parse(text));
  const LocateCase cases[] = {
      {{}, false, {5, 1}},      {{0}, false, {2, 29}},    {{0}, true, {2, 5}},
      {{0, 1}, false, {2, 13}}, {{0, 2}, false, {2, 28}}, {{0, 2, 0}, false, {2, 27}},
      {{1}, true, {3, 7}},      {{1, 1}, false, {3, 31}}, {{1, 1}, true, {3, 24}},
      {{2}, false, {4, 12}},
  };
  for (const auto& c : cases) {
    const auto at = json::locate(text, c.path, c.at_key);
    EXPECT_EQ(at.line, c.at.line) << testing::PrintToString(c.path) << c.at_key;
    EXPECT_EQ(at.column, c.at.column) << testing::PrintToString(c.path) << c.at_key;
  }
}

// A string's text is taken eight bytes at a time until a byte needs care:
// each kind of byte at every place around such a block, read as nlohmann
// reads it, or refused at its own column.
TEST(Parse, ReadsOrRefusesEachKindOfByteAtEveryPlaceInAString) {
  const std::string_view read[] = {"\\\"", "\\\\", "\\n",      "\\u00e9",      "/",
                                   " ",    "\x7f", "\xc3\xa9", "\xe2\x9c\x93", "\xf0\x9d\x84\x9e"};
  // The explicit length keeps the zero byte, which would otherwise end the literal and leave an
  // empty string. For the cut-off two-byte character, the error belongs to its first byte, not to
  // the bracket after it.
  const Refused refused[] = {
      {"\x01", "control character (\\u0000-\\u001F) found while parsing a string"},
      {std::string("\0", 1), "control character (\\u0000-\\u001F) found while parsing a string"},
      {"\xff", "invalid UTF-8 in string"},
      {"\xc3(", "invalid UTF-8 in string"},
  };
  const auto text_with = [](std::string_view kind, std::size_t at) {
    // The filler adds up to 18 characters, so the kind passes through more than two blocks' worth
    // of offsets, from right after the opening quote to right before the closing one.
    return "\"" + std::string(at, 'a') + std::string(kind) + std::string(18 - at, 'z') + "\"";
  };
  for (std::size_t at = 0; at <= 18; ++at) {
    for (const auto kind : read) {
      const std::string text = text_with(kind, at);
      auto v = json::parse(text);
      ASSERT_TRUE(v) << text << ": " << v.error();
      // nlohmann's own parser supplies the expected value, so the kinds need no table of decoded
      // text.
      EXPECT_EQ(v->dump(), nlohmann::json::parse(text).dump()) << text;
    }
    for (const auto& kind : refused) {
      auto v = json::parse(text_with(kind.text, at));
      ASSERT_FALSE(v) << at;
      // The opening quote is column 1 and the filler takes the next at columns, so an offset of 3
      // gives column 5.
      EXPECT_EQ(v.error(), kind.error + " at line 1 column " + std::to_string(at + 2));
    }
  }
}

}  // namespace
