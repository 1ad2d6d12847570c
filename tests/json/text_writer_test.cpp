/*
 * Holds the direct JSON writer to the output of the tree writer. Everything carries fields of many
 * kinds; a case changes some of them, and the struct is then written both straight to text and by
 * way of json::Value, with equal text or equal errors required in both forms. The later tests
 * drive json::TextWriter itself, call by call, and compare its escaping with nlohmann's.
 */
#include "json/text_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "json/record.hpp"

namespace {

enum class Shade { light, dark };

struct Inner {
  std::string name;
  std::vector<std::uint32_t> sizes;
};

// A member type whose codec only knows the tree form: it is written through
// json::Value.
struct Legacy {
  int n = 0;
};

// A kind of member that is absent here is not compared by the case tests, so a new codec needs a
// member, an entry in fields and a case that sets it.
struct Everything {
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  bool on = false;
  double ratio = 0;
  std::string text;
  std::filesystem::path where;
  std::optional<std::int32_t> maybe_number;
  std::optional<std::string> maybe_text;
  std::vector<std::string> tags;
  std::vector<Inner> inners;
  std::map<std::string, Inner> by_name;
  std::map<std::string, std::vector<std::uint32_t>> lists;
  std::vector<std::vector<std::int32_t>> grid;
  Inner inner;
  Shade shade = Shade::light;
  std::optional<Shade> maybe_shade;
  json::Value extra;
  Legacy legacy;
};

}  // namespace

template <>
struct json::EnumNames<Shade> {
  // Indexed by the enumerator's value, light being 0 and dark 1, so a new enumerator needs its
  // name at the matching place.
  static constexpr std::array<std::string_view, 2> names = {"light", "dark"};
};

template <>
struct json::Codec<Legacy> {
  // With n = 9 the streamed text must contain [9,"legacy"], just as the tree text does.
  static json::Value to_value(const Legacy& l) { return json::Value::array({l.n, "legacy"}); }
  static json::Read<Legacy> read(const json::Value&, json::Path&) { return Legacy{}; }
};

template <>
struct json::Record<Inner> {
  static constexpr std::string_view name = "Inner";
  static constexpr auto fields = std::make_tuple(json::required("name", &Inner::name),
                                                 json::defaulted("sizes", &Inner::sizes));
};

template <>
struct json::Record<Everything> {
  using E = Everything;
  static constexpr std::string_view name = "Everything";
  static constexpr auto fields = std::make_tuple(
      json::required("u8", &E::u8), json::required("u16", &E::u16), json::required("u32", &E::u32),
      json::required("u64", &E::u64), json::required("i8", &E::i8), json::required("i16", &E::i16),
      json::required("i32", &E::i32), json::required("i64", &E::i64), json::required("on", &E::on),
      json::required("ratio", &E::ratio), json::required("text", &E::text),
      json::required("where", &E::where), json::defaulted("maybeNumber", &E::maybe_number),
      json::defaulted("maybeText", &E::maybe_text), json::defaulted("tags", &E::tags),
      json::defaulted("inners", &E::inners), json::defaulted("byName", &E::by_name),
      json::defaulted("lists", &E::lists), json::defaulted("grid", &E::grid),
      json::required("inner", &E::inner), json::required("shade", &E::shade),
      json::defaulted("maybeShade", &E::maybe_shade), json::defaulted("extra", &E::extra),
      json::defaulted("legacy", &E::legacy));
};

namespace {

// A record counts as streaming even if a member such as Legacy does not. If Everything lost this
// property, its text could come from the tree on both sides and the comparison would prove
// nothing.
static_assert(json::StreamingCodec<Everything>);
static_assert(json::StreamingCodec<std::map<std::string, Inner>>);
static_assert(!json::StreamingCodec<Legacy>);

struct Case {
  const char* what;
  std::function<void(Everything&)> fill;
};

// A case gives no expected text, only values to set; the tree writer's text is the reference. The
// doubles include NaN and infinity, for which JSON has no notation.
const Case CASES[] = {
    {"defaults", [](Everything&) {}},
    {"largest integers",
     [](Everything& e) {
       e.u8 = 255;
       e.u16 = 65535;
       e.u32 = std::numeric_limits<std::uint32_t>::max();
       e.u64 = std::numeric_limits<std::uint64_t>::max();
       e.i8 = 127;
       e.i16 = 32767;
       e.i32 = std::numeric_limits<std::int32_t>::max();
       e.i64 = std::numeric_limits<std::int64_t>::max();
     }},
    {"smallest integers",
     [](Everything& e) {
       e.i8 = -128;
       e.i16 = -32768;
       e.i32 = std::numeric_limits<std::int32_t>::min();
       e.i64 = std::numeric_limits<std::int64_t>::min();
     }},
    {"whole double", [](Everything& e) { e.ratio = 3.0; }},
    {"fraction", [](Everything& e) { e.ratio = 0.1; }},
    {"negative zero", [](Everything& e) { e.ratio = -0.0; }},
    {"huge double", [](Everything& e) { e.ratio = 1e300; }},
    {"tiny double", [](Everything& e) { e.ratio = -4.9e-324; }},
    {"not a number", [](Everything& e) { e.ratio = std::nan(""); }},
    {"infinity", [](Everything& e) { e.ratio = -std::numeric_limits<double>::infinity(); }},
    {"escapes",
     [](Everything& e) {
       // The length is given because the text holds a zero byte: 21 bytes come before it and three
       // after, 25 in all. Without the length the string would end at the zero byte.
       e.text = std::string("q\" b\\ \b\f\n\r\t \x01\x1f\x7f / end\0nul", 25);
       e.on = true;
     }},
    {"non-ASCII text and path",
     [](Everything& e) {
       e.text = "h\xc3\xa9llo \xe2\x9c\x93 \xf0\x9d\x84\x9e";
       e.where = "/home/j\xc3\xbcrgen/Spiele/\"quoted\"\\dir";
     }},
    {"optionals present",
     [](Everything& e) {
       e.maybe_number = -5;
       e.maybe_text = "";
       e.maybe_shade = Shade::dark;
       e.shade = Shade::dark;
     }},
    {"vectors and nested records",
     [](Everything& e) {
       e.tags = {"a", "", "c\n"};
       e.inners = {Inner{"one", {}}, Inner{"two", {1, 2, 3}}};
       e.grid = {{}, {1}, {-1, 2}};
       e.inner = Inner{"in", {0}};
     }},
    {"maps in byte order",
     [](Everything& e) {
       // std::map compares the bytes as unsigned, so the order is the empty key, Z, a, a with 01,
       // b, and then the two keys that start with C3. A signed comparison would put those two
       // before Z.
       for (const char* k : {"b", "a", "\xc3\x89", "Z", "\xc3\xa9", "", "a\x01"})
         e.by_name[k] = Inner{k, {}};
       e.lists = {{"empty", {}}, {"full", {4, 5}}};
     }},
    {"free-form value",
     [](Everything& e) {
       e.extra = json::Value::object();
       json::append_member(e.extra, "z", 1);
       json::append_member(e.extra, "a", json::Value::array());
       json::append_member(e.extra, "o", json::Value::object());
       json::append_member(e.extra, "n", nullptr);
       json::append_member(e.extra, "f", 2.0);
       json::append_member(e.extra, "list", json::Value::array({1, "x", false, -3}));
       e.legacy.n = 9;
     }},
    {"free-form scalar", [](Everything& e) { e.extra = "just \"text\""; }},
};

std::string tree_text(const Everything& e, json::Form form) {
  auto text = json::write(json::to_value(e), form);
  EXPECT_TRUE(text) << text.error();
  return text ? *text : "";
}

TEST(TextWriter, StreamingTextEqualsTheTreeTextInBothForms) {
  for (const auto& c : CASES) {
    // A fresh value for each case keeps what one case sets out of the next.
    Everything e;
    c.fill(e);
    for (auto form : {json::Form::compact, json::Form::pretty}) {
      auto streamed = json::write_text(e, form);
      ASSERT_TRUE(streamed) << c.what << ": " << streamed.error();
      EXPECT_EQ(*streamed, tree_text(e, form)) << c.what;
    }
  }
}

TEST(TextWriter, TopLevelContainersAndScalarsMatchTheTreeText) {
  const std::map<std::string, Inner> empty_map;
  const std::vector<Inner> empty_vector;
  const std::optional<Inner> none;
  const std::map<std::string, std::map<std::string, bool>> nested = {{"x", {}},
                                                                     {"y", {{"k", true}}}};
  for (auto form : {json::Form::compact, json::Form::pretty}) {
    EXPECT_EQ(*json::write_text(empty_map, form), *json::write(json::to_value(empty_map), form));
    EXPECT_EQ(*json::write_text(empty_vector, form),
              *json::write(json::to_value(empty_vector), form));
    // A lone null or string has no layout, so one literal serves for both forms.
    EXPECT_EQ(*json::write_text(none, form), "null");
    EXPECT_EQ(*json::write_text(nested, form), *json::write(json::to_value(nested), form));
    EXPECT_EQ(*json::write_text(std::string("a\tb"), form), "\"a\\tb\"");
    EXPECT_EQ(*json::write_text(Shade::dark, form), "\"dark\"");
  }
}

TEST(TextWriter, PrettyLayout) {
  Everything e;
  e.inner = Inner{"in", {1, 2}};
  e.extra = json::Value::object();
  json::append_member(e.extra, "k", json::Value::array());
  const std::string text = *json::write_text(e.inner, json::Form::pretty);
  EXPECT_EQ(text, "{\n  \"name\": \"in\",\n  \"sizes\": [\n    1,\n    2\n  ]\n}");
  // The free-form value sits one level down and has to take over the current depth: k is indented
  // by four spaces and the brace that closes v by two. Empty containers stay on one line in the
  // pretty form too.
  const std::map<std::string, json::Value> m = {{"e", json::Value::object()}, {"v", e.extra}};
  EXPECT_EQ(*json::write_text(m, json::Form::pretty),
            "{\n  \"e\": {},\n  \"v\": {\n    \"k\": []\n  }\n}");
  EXPECT_EQ(*json::write_text(m, json::Form::compact), R"({"e":{},"v":{"k":[]}})");
}

TEST(TextWriter, InvalidUtf8FailsLikeTheTreeWriter) {
  // The entries differ in how or where UTF-8 is broken. E2 9C lacks its third byte, ED A0 80
  // encodes the surrogate U+D800, C0 AF spells / in two bytes, and F5 would begin a code point
  // above U+10FFFF. Others put a bad byte into a path, a key, a nested record or a json::Value.
  const Case bad[] = {
      {"text", [](Everything& e) { e.text = "ok \xff"; }},
      {"truncated sequence", [](Everything& e) { e.text = "\xe2\x9c"; }},
      {"surrogate", [](Everything& e) { e.text = "\xed\xa0\x80"; }},
      {"overlong", [](Everything& e) { e.text = "\xc0\xaf"; }},
      {"path", [](Everything& e) { e.where = "/tmp/\xfe"; }},
      {"map key", [](Everything& e) { e.by_name["\x80"] = Inner{}; }},
      {"nested record",
       [](Everything& e) {
         e.inners = {Inner{"\xc3", {}}};
       }},
      {"optional", [](Everything& e) { e.maybe_text = "\xf5\x80\x80\x80"; }},
      {"free-form key", [](Everything& e) { json::append_member(e.extra, "\xff", 1); }},
      {"free-form value", [](Everything& e) { e.extra = json::Value::array({"\xff"}); }},
  };
  for (const auto& c : bad) {
    Everything e;
    c.fill(e);
    for (auto form : {json::Form::compact, json::Form::pretty}) {
      auto streamed = json::write_text(e, form);
      ASSERT_FALSE(streamed) << c.what;
      EXPECT_EQ(streamed.error(), "path contains invalid UTF-8 characters") << c.what;
      auto tree = json::write(json::to_value(e), form);
      ASSERT_FALSE(tree) << c.what;
      EXPECT_EQ(tree.error(), streamed.error()) << c.what;
    }
  }
}

TEST(TextWriter, AppendsToExistingText) {
  std::string out = "prefix ";
  // The writer adds to the string it is given and puts in the commas itself: 2.0 and null each get
  // one in front, -1 as the first element does not.
  json::TextWriter w(out, json::Form::compact);
  w.begin_array();
  w.integer(std::int64_t{-1});
  w.number(2.0);
  w.null();
  w.end_array();
  EXPECT_TRUE(w.ok());
  EXPECT_EQ(out, "prefix [-1,2.0,null]");
}

// Texts are copied eight bytes at a time until a byte needs care, so each
// kind of byte is tried at every place around such a block, as a string and
// as a key. nlohmann's dump, which follows the same escaping rules (nothing
// from U+007F up escaped, lower-case \u00xx), is the independent judge.
TEST(TextWriter, EscapesEachKindOfByteAtEveryPlaceLikeNlohmann) {
  // The zero byte needs its length spelled out, as a string_view made from the plain literal would
  // be empty.
  const std::string_view kinds[] = {
      std::string_view("\0", 1),
      "\x01",
      "\x1f",
      " ",
      "\"",
      "\\",
      "/",
      "~",
      "\x7f",
      "\xc3\xa9",
      "\xe2\x9c\x93",
      "\xf0\x9d\x84\x9e",
  };
  for (const auto kind : kinds) {
    // 18 filler bytes surround the tested kind, so the places reach past two blocks of eight. With
    // 7 bytes before it, a three-byte sequence takes offsets 7, 8 and 9 and straddles the end of
    // the first block.
    for (std::size_t at = 0; at <= 18; ++at) {
      std::string text(at, 'a');
      text += kind;
      text.append(18 - at, 'z');
      const std::string expected = nlohmann::json(text).dump();
      std::string out;
      json::TextWriter w(out, json::Form::compact);
      // One document holds both uses, the text as an array element and then as a key. The null is
      // there because a key needs a value.
      w.begin_array();
      w.string(text);
      w.begin_object();
      w.key(text);
      w.null();
      w.end_object();
      w.end_array();
      ASSERT_TRUE(w.ok()) << at;
      EXPECT_EQ(out, "[" + expected + ",{" + expected + ":null}]") << expected << " at " << at;
    }
  }
}

TEST(TextWriter, RefusesABrokenSequenceAtEveryPlace) {
  for (const std::string_view bad : {"\xff", "\xc3", "\xe2\x9c", "\xed\xa0\x80"}) {
    // At 18 nothing follows, so the broken sequence ends the text; at the other places a z comes
    // after it.
    for (std::size_t at = 0; at <= 18; ++at) {
      std::string text(at, 'a');
      text += bad;
      text.append(18 - at, 'z');
      for (const bool as_key : {false, true}) {
        std::string out;
        json::TextWriter w(out, json::Form::compact);
        w.begin_object();
        if (as_key) {
          w.key(text);
          w.null();
        } else {
          w.key("k");
          w.string(text);
        }
        w.end_object();
        // ok() is asked only after further calls that are valid by themselves, so a failure has to
        // stick.
        EXPECT_FALSE(w.ok()) << at << (as_key ? " key" : " string");
      }
    }
  }
}

}  // namespace
