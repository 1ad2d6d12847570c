/*
 * Exercises reading JSON text into described structs and writing them back, with the exact results
 * and error messages pinned. A Record specialization lists a struct's keys, and that one list
 * drives the object form, the positional array form and the output. Helpers run a single read and
 * hand back a string, so cases can be plain pairs of text. One group sends the same input through
 * the value tree and requires the same outcome as the direct read. The rest covers trees built in
 * code, long lists and output streamed in pieces.
 */
#include "json/record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Sample {
  std::uint32_t count = 7;
  std::optional<std::string> label;
  std::map<std::string, bool> flags;
};

struct Wide {
  std::uint64_t big = 0;
  std::int32_t small = 0;
};

struct AllDefault {
  // True differs from the false of a zeroed bool, so a true read from {} shows that the struct's
  // own default was kept.
  bool on = true;
  std::vector<std::string> tags;
};

struct Outer {
  std::vector<Sample> items;
  AllDefault settings;
};

}  // namespace

// A specialization must be declared in a namespace that encloses json::Record, so the unnamed
// namespace is closed here and reopened afterwards. It also has to come before the first use of
// json::Record for that type, which would otherwise pick the primary template.
template <>
struct json::Record<Sample> {
  static constexpr std::string_view name = "Sample";
  // The order here is part of the format: it gives the array positions, so [3,"x",{"a":false}]
  // fills count, label and flags, and it fixes the order of keys in the output. Only a required
  // key is an error when missing.
  static constexpr auto fields = std::make_tuple(json::required("count", &Sample::count),
                                                 json::defaulted("label", &Sample::label),
                                                 json::defaulted("flags", &Sample::flags));
};

template <>
struct json::Record<Wide> {
  static constexpr std::string_view name = "Wide";
  static constexpr auto fields =
      std::make_tuple(json::required("big", &Wide::big), json::defaulted("small", &Wide::small));
};

template <>
struct json::Record<AllDefault> {
  static constexpr std::string_view name = "AllDefault";
  static constexpr auto fields = std::make_tuple(json::defaulted("on", &AllDefault::on),
                                                 json::defaulted("tags", &AllDefault::tags));
};

template <>
struct json::Record<Outer> {
  static constexpr std::string_view name = "Outer";
  static constexpr auto fields = std::make_tuple(json::required("items", &Outer::items),
                                                 json::defaulted("settings", &Outer::settings));
};

namespace {

// Runs a read that is expected to fail. If it succeeds after all, a placeholder is returned,
// because error() may not be called on a result that holds a value.
template <class T>
std::string error_of(std::string_view text) {
  auto r = json::read_text<T>(text);
  EXPECT_FALSE(r) << text;
  return r ? std::string("(read)") : r.error();
}

// Rewrites what was read, so one string comparison covers every field, also those the input left
// out. A failed read returns an empty string before the result is dereferenced.
template <class T>
std::string compact_of(std::string_view text) {
  auto r = json::read_text<T>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error());
  if (!r) return "";
  return *json::write_text(*r, json::Form::compact);
}

struct Case {
  std::string text;
  std::string result;  // the compact rewrite, or the error
};

TEST(RecordReadText, ObjectAndArrayForms) {
  // An array may stop once the required fields are filled: [3] leaves label and flags at their
  // defaults. Unknown keys are skipped with all they contain, and matching is case-sensitive, so
  // Count does not overwrite count. Inside flags a repeated key is no error, and the output sorts
  // its keys by byte, B before a.
  const Case cases[] = {
      {R"({"count":3,"flags":{"b":true}})", R"({"count":3,"label":null,"flags":{"b":true}})"},
      {R"({"flags":{},"label":"x","count":0})", R"({"count":0,"label":"x","flags":{}})"},
      {R"([3])", R"({"count":3,"label":null,"flags":{}})"},
      {R"([3,"x",{"a":false}])", R"({"count":3,"label":"x","flags":{"a":false}})"},
      {R"({"count":1,"label":null})", R"({"count":1,"label":null,"flags":{}})"},
      {R"({"count":1,"extra":{"deep":[1,{"x":null}]},"Count":2})",
       R"({"count":1,"label":null,"flags":{}})"},
      {R"({"count":1,"flags":{"b":true,"a":true,"B":false}})",
       R"({"count":1,"label":null,"flags":{"B":false,"a":true,"b":true}})"},
      {R"({"count":1,"flags":{"b":true,"b":false}})",
       R"({"count":1,"label":null,"flags":{"b":false}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact_of<Sample>(c.text), c.result) << c.text;
}

TEST(RecordReadText, AllDefaultRecordsReadFromEmptyObjectsAndArrays) {
  EXPECT_EQ(compact_of<AllDefault>("{}"), R"({"on":true,"tags":[]})");
  EXPECT_EQ(compact_of<AllDefault>("[]"), R"({"on":true,"tags":[]})");
  EXPECT_EQ(compact_of<AllDefault>("[false]"), R"({"on":false,"tags":[]})");
}

TEST(RecordReadText, ErrorsNameWhatAndWhere) {
  // Columns count from 1. A missing field is reported at the closing bracket, column 2 of {}, and
  // a duplicate at the closing quote of the second key. A wrong scalar is reported at its last
  // character: -1 follows the nine characters {"count": and so ends at column 11. Text that breaks
  // off is reported one past its end, so ten characters give column 11.
  const Case cases[] = {
      {"{}", "missing field `count` at line 1 column 2"},
      {"{\n  \"label\": \"x\"\n}", "missing field `count` at line 3 column 1"},
      {"[]", "invalid length 0, expected struct Sample with 3 elements at line 1 column 2"},
      {R"([1,null,{},4])",
       "invalid length 4, expected fewer elements in array at line 1 column 13"},
      {R"({"count":1,"count":2})", "duplicate field `count` at line 1 column 18"},
      {"{\"count\":1,\n \"label\":\"a\",\n \"label\":\"a\"}",
       "duplicate field `label` at line 3 column 8"},
      {R"({"count":null})", "invalid type: null, expected u32 at line 1 column 13"},
      {R"({"count":1,"flags":null})", "invalid type: null, expected a map at line 1 column 23"},
      {R"({"count":1,"flags":{"a":null}})",
       "invalid type: null, expected a boolean at line 1 column 28"},
      {R"({"count":1,"label":5})",
       "invalid type: integer `5`, expected a string at line 1 column 20"},
      {R"({"count":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 11"},
      {R"({"count":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
      {R"({"count":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 12"},
      {R"({"count":1e2})",
       "invalid type: floating point `100.0`, expected u32 at line 1 column 12"},
      {R"({"count":"1"})", "invalid type: string \"1\", expected u32 at line 1 column 12"},
      {"5", "invalid type: integer `5`, expected struct Sample at line 1 column 1"},
      {"{\"count\":1", "EOF while parsing an object at line 1 column 11"},
      {"\xEF\xBB\xBF{\"count\":1}", "expected value at line 1 column 1"},
      {"{\"count\":1} {}", "trailing characters at line 1 column 13"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<Sample>(c.text), c.result) << c.text;
}

TEST(RecordReadText, IntegerWidths) {
  const Case wide[] = {
      {R"({"big":18446744073709551615})", R"({"big":18446744073709551615,"small":0})"},
      {R"({"big":0,"small":-2147483648})", R"({"big":0,"small":-2147483648})"},
      {R"({"big":0,"small":2147483647})", R"({"big":0,"small":2147483647})"},
  };
  for (const auto& c : wide) EXPECT_EQ(compact_of<Wide>(c.text), c.result) << c.text;
  // 18446744073709551616 is one more than 64 bits can hold, so it is parsed as a double and
  // refused for its type, with that double's rounded digits in the message. 2147483648 still
  // parses as an integer and is refused for its value. A written 1.0 or 1e2 counts as floating
  // point although it is whole.
  const Case refused[] = {
      {R"({"big":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 27"},
      {R"({"big":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 9"},
      {R"({"big":1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 10"},
      {R"({"big":1e2})", "invalid type: floating point `100.0`, expected u64 at line 1 column 10"},
      {R"({"big":0,"small":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 27"},
      {R"({"big":0,"small":-2147483649})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 28"},
  };
  for (const auto& c : refused) EXPECT_EQ(error_of<Wide>(c.text), c.result) << c.text;
  EXPECT_EQ(compact_of<Sample>(R"({"count":4294967295})"),
            R"({"count":4294967295,"label":null,"flags":{}})");
}

TEST(RecordReadText, NestedErrorsPointIntoTheNestedValue) {
  const std::string text =
      "{\n"
      "  \"items\": [\n"
      "    {\"count\": 1},\n"
      "    {\"count\": 2, \"flags\": {\"x\": 1}}\n"
      "  ]\n"
      "}";
  EXPECT_EQ(error_of<Outer>(text),
            "invalid type: integer `1`, expected a boolean at line 4 column 33");
  EXPECT_EQ(error_of<Outer>(R"({"items":[[]]})"),
            "invalid length 0, expected struct Sample with 3 elements at line 1 column 12");
  EXPECT_EQ(error_of<Outer>(R"({"items":[],"settings":{"on":null}})"),
            "invalid type: null, expected a boolean at line 1 column 33");
  EXPECT_EQ(error_of<Outer>(R"({"items":{}})"),
            "invalid type: map, expected a sequence at line 1 column 11");
}

// The same text read straight into the record and through the value tree
// (parse, then the tree reader, then the position of the error): both must
// accept and refuse alike, with the same text and position.
template <class T>
std::string through_tree(std::string_view text) {
  // Repeats are kept in the tree so that the record reader can refuse them. With later_wins the
  // second count would replace the first and no duplicate error could arise.
  auto value = json::parse(text, json::DuplicateKeys::keep);
  if (!value) return value.error();
  json::Path path;
  auto r = json::Codec<T>::read(*value, path);
  if (!r) return json::with_position(text, r.error());
  return *json::write_text(*r, json::Form::compact);
}

template <class T>
std::string straight(std::string_view text) {
  auto r = json::read_text<T>(text);
  return r ? *json::write_text(*r, json::Form::compact) : r.error();
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(RecordReadText, ReadsAsTheValueTreeDoes) {
  // In {"count":"x","label": the wrong type is met first, yet the end of input at column 22 is
  // what gets reported. For the nesting limit the object itself is one level, so 126 arrays make
  // 127 and pass. With 127 arrays the innermost is level 128; 15 characters come before the
  // arrays, so it opens at column 15 + 127 = 142, or 144 when count is quoted.
  const Case cases[] = {
      // Cut short: the syntax error, wherever the record had got to.
      {"", "EOF while parsing a value at line 1 column 1"},
      {"{\"cou", "EOF while parsing a string at line 1 column 6"},
      {"{\"count\":", "EOF while parsing a value at line 1 column 10"},
      {"{\"count\":1,", "EOF while parsing a value at line 1 column 12"},
      {"{\"count\":1,\"flags\":{\"a\":tr", "EOF while parsing a value at line 1 column 27"},
      {"[3,\"x\"", "EOF while parsing a list at line 1 column 7"},
      {"{\"count\":1,\"extra\":[{\"deep\":[1,", "EOF while parsing a value at line 1 column 32"},
      // A record error before a syntax error further on: the syntax error.
      {"{\"count\":\"x\",\"label\":", "EOF while parsing a value at line 1 column 22"},
      {"{\"count\":1,\"count\":2,\"x\":nul}", "expected ident at line 1 column 29"},
      {"[1,null,{},4] x", "trailing characters at line 1 column 15"},
      // Repeated keys: refused in a record, the later one wins in a map,
      // ignored among the keys the record does not know.
      {R"({"count":1,"count":2})", "duplicate field `count` at line 1 column 18"},
      {R"({"label":"a","count":1,"label":"a"})", "duplicate field `label` at line 1 column 30"},
      {R"({"count":1,"flags":{"a":true,"a":false}})",
       R"({"count":1,"label":null,"flags":{"a":false}})"},
      {R"({"x":1,"count":1,"x":{"y":2,"y":3}})", R"({"count":1,"label":null,"flags":{}})"},
      // Wrong types, scalars and containers, at every depth.
      {R"({"count":true})", "invalid type: boolean `true`, expected u32 at line 1 column 13"},
      {R"({"count":1,"label":[1,2]})",
       "invalid type: sequence, expected a string at line 1 column 24"},
      {R"({"count":1,"label":{"a":"b"}})",
       "invalid type: map, expected a string at line 1 column 28"},
      {R"({"count":1,"label":"a\"b\u00e9"})", "accepted"},
      {R"({"count":1,"flags":{"a":"\n"}})",
       "invalid type: string \"\\n\", expected a boolean at line 1 column 28"},
      {R"({"count":-0.5})",
       "invalid type: floating point `-0.5`, expected u32 at line 1 column 13"},
      {R"(null)", "invalid type: null, expected struct Sample at line 1 column 4"},
      {R"("x")", "invalid type: string \"x\", expected struct Sample at line 1 column 3"},
      {R"([3,"x",{"a":false},[1]])",
       "invalid length 4, expected fewer elements in array at line 1 column 23"},
      {R"([3,"x",{"a":1}])", "invalid type: integer `1`, expected a boolean at line 1 column 13"},
      // Nesting: 127 levels pass wherever they are, 128 are refused even
      // where the record would skip them, and before a record error.
      {"{\"count\":1,\"x\":" + nested_arrays(126) + "}", R"({"count":1,"label":null,"flags":{}})"},
      {"{\"count\":1,\"x\":" + nested_arrays(127) + "}",
       "recursion limit exceeded at line 1 column 142"},
      {"{\"count\":\"1\",\"x\":" + nested_arrays(127) + "}",
       "recursion limit exceeded at line 1 column 144"},
      {"\xEF\xBB\xBF{\"count\":1}", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    // An accepted entry takes its expectation from the tree route, so it checks that the direct
    // read agrees with that route.
    const std::string expected = c.result == "accepted" ? through_tree<Sample>(c.text) : c.result;
    EXPECT_EQ(straight<Sample>(c.text), expected) << c.text;
    EXPECT_EQ(through_tree<Sample>(c.text), expected) << c.text;
  }
}

// Lists grow as they are read; a large one moves into huge-page storage on
// its way (at 4 MiB, 131,072 strings). Every element must arrive intact,
// short strings (kept inside the string) and long ones alike.
TEST(RecordReadText, ListsKeepEveryElementWhateverTheirLength) {
  // 131,071 and 131,073 lie on either side of the length at which the storage changes, and zero
  // covers the empty list.
  for (const std::size_t count : {0, 1, 4, 5, 17, 131'071, 131'073, 300'000}) {
    std::vector<std::string> list;
    // The index is part of each string, so a lost, repeated or swapped element breaks the
    // comparison. One in three, starting with element 0, is too long to be kept inside the string
    // object.
    for (std::size_t i = 0; i < count; ++i)
      list.push_back(i % 3 == 0 ? "games/some-port/data/archive-" + std::to_string(i) + "/file.bin"
                                : std::to_string(i));
    const std::string text = *json::write_text(list, json::Form::pretty);
    auto straight = json::read_text<std::vector<std::string>>(text);
    ASSERT_TRUE(straight) << count << ": " << straight.error();
    EXPECT_EQ(*straight, list) << count;
    auto built = json::from_value<std::vector<std::string>>(*json::parse(text));
    ASSERT_TRUE(built) << count << ": " << built.error();
    EXPECT_EQ(*built, list) << count;
  }
}

TEST(RecordReadText, FreeFormValuesKeepEveryMemberAsWritten) {
  // b occurs twice in the outer value and twice more inside the array. A json::Value must hold
  // these repeats in their places, unlike the flags map, where the later one replaces the earlier.
  auto holder = json::read_text<std::map<std::string, json::Value>>(
      R"({"d":{"b":1,"a":[true,{"b":2,"b":3}],"b":"again"}})");
  ASSERT_TRUE(holder) << holder.error();
  EXPECT_EQ(*json::write(holder->at("d"), json::Form::compact),
            R"({"b":1,"a":[true,{"b":2,"b":3}],"b":"again"})");
}

TEST(RecordFromValue, LaterKeysWinAndErrorsCarryNoPosition) {
  // The repeat is settled while parsing, so the record reader meets a single count of 2 and has no
  // duplicate to refuse.
  auto args = json::parse(R"({"count":1,"count":2})", json::DuplicateKeys::later_wins);
  ASSERT_TRUE(args);
  auto a = json::from_value<Sample>(*args);
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->count, 2u);
  auto b = json::from_value<Sample>(*json::parse("[]"));
  EXPECT_EQ(b.error(), "invalid length 0, expected struct Sample with 3 elements");
  auto c = json::from_value<Sample>(*json::parse(R"({"label":"x"})"));
  EXPECT_EQ(c.error(), "missing field `count`");
}

TEST(RecordFromValue, SignedIntegersBuiltInCodeFitUnsignedFields) {
  // Values made in code hold a plain int as a signed integer, whatever its sign.
  auto a = json::from_value<Wide>(json::Value{{"big", 5}, {"small", -5}});
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->big, 5u);
  EXPECT_EQ(a->small, -5);
  EXPECT_EQ(json::from_value<Wide>(json::Value{{"big", -5}}).error(),
            "invalid value: integer `-5`, expected u64");
  EXPECT_EQ(
      json::from_value<Wide>(json::Value{{"big", 0}, {"small", std::int64_t{1} << 40}}).error(),
      "invalid value: integer `1099511627776`, expected i32");
  EXPECT_EQ(json::from_value<Sample>(json::Value{{"count", std::int64_t{1} << 33}}).error(),
            "invalid value: integer `8589934592`, expected u32");
}

TEST(RecordWrite, WritesEveryFieldInWriterOrder) {
  Sample s;
  s.flags = {{"b", true}, {"a", false}, {"B", true}};
  EXPECT_EQ(*json::write_text(s, json::Form::pretty),
            "{\n"
            "  \"count\": 7,\n"
            "  \"label\": null,\n"
            "  \"flags\": {\n"
            "    \"B\": true,\n"
            "    \"a\": false,\n"
            "    \"b\": true\n"
            "  }\n"
            "}");
  Outer o;
  EXPECT_EQ(*json::write_text(o, json::Form::pretty),
            "{\n"
            "  \"items\": [],\n"
            "  \"settings\": {\n"
            "    \"on\": true,\n"
            "    \"tags\": []\n"
            "  }\n"
            "}");
  // The byte FF cannot occur in UTF-8. The message speaks of a path whichever field holds the bad
  // text, here label.
  s.label = std::string("bad \xFF");
  EXPECT_EQ(json::write_text(s, json::Form::compact).error(),
            "path contains invalid UTF-8 characters");
}

// A streamed text joins to the whole text: a small one in one piece, a large
// one (past the buffer's first room and the chunk, several times) in pieces
// of at least the chunk but the last; a refused piece ends the stream.
TEST(RecordWrite, StreamedPiecesJoinToTheWholeText) {
  Outer big;
  // An entry takes up to 109 bytes in pretty form, so 40,000 of them come to more than 4 million
  // bytes. That is above the 3 MiB required below and enough for more than two pieces at the
  // larger chunk.
  for (std::uint32_t i = 0; i < 40'000; ++i)
    big.items.push_back(Sample{i, "label " + std::to_string(i), {{"on", true}}});
  const std::string whole = *json::write_text(big, json::Form::pretty);
  ASSERT_GT(whole.size(), std::size_t{3} << 20);
  for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{4096}}) {
    std::string joined;
    std::vector<std::size_t> sizes;
    ASSERT_TRUE(json::stream_text(
        big, json::Form::pretty,
        [&](std::string_view piece) {
          joined += piece;
          sizes.push_back(piece.size());
          return true;
        },
        chunk));
    EXPECT_EQ(joined, whole) << chunk;
    ASSERT_GT(sizes.size(), 2u) << chunk;
    // The last piece is left out, as it may be smaller than the chunk. The others may overshoot by
    // fewer than 256 bytes: with a chunk of 4096 they measure 4096 to 4351.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
      EXPECT_GE(sizes[i], chunk) << chunk << " piece " << i;
      EXPECT_LT(sizes[i], chunk + 256) << chunk << " piece " << i;
    }
  }

  std::vector<std::string> pieces;
  const auto keep = [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  };
  ASSERT_TRUE(json::stream_text(Sample{}, json::Form::pretty, keep));
  EXPECT_EQ(pieces, std::vector<std::string>{*json::write_text(Sample{}, json::Form::pretty)});

  // The text would fill many pieces of 4096 bytes, so a count of 1 shows that nothing more was
  // offered after the first refusal.
  int offered = 0;
  EXPECT_FALSE(json::stream_text(
      big, json::Form::pretty,
      [&](std::string_view) {
        ++offered;
        return false;
      },
      4096));
  EXPECT_EQ(offered, 1);
}

}  // namespace
