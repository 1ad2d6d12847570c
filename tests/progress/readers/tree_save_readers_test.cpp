/*
 * Pins down which BSON and MessagePack data the tree readers accept, apart from the rules of a
 * particular game. Documents from the test writers, or bytes set by hand, go through a reader, and
 * bson() and msgpack() reduce the outcome to one string: the tree's compact JSON or the failure
 * text. Limits are tested from both sides, the largest accepted input next to one a step larger.
 * The two readers share their bounds on nesting, on the number of values and on string length.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "progress/readers/bson_reader.hpp"
#include "progress/readers/messagepack_reader.hpp"
#include "save_reading.hpp"
#include "support/saves/bson_writer.hpp"
#include "support/saves/messagepack_writer.hpp"

namespace {

using namespace save_reading;
using namespace test_support::saves;

// Both readers give this text for too much nesting and for too many values, so a case that expects
// it should stay well within the other bound.
constexpr std::string_view COMPLEX = "Save structure exceeds the supported complexity.";

// The compact JSON text of the tree, or the failure text.
std::string bson(const Bytes& bytes) {
  const auto value = progress::read_bson_save(bytes);
  return value ? value->dump() : value.error();
}

std::string msgpack(const Bytes& bytes) {
  const auto value = progress::read_messagepack_save(bytes);
  return value ? value->dump() : value.error();
}

// Works on a copy and changes the length field alone, so the header can disagree with the data. An
// empty document has 5 bytes: 4 of length and the terminator.
Bytes with_length(Bytes document, std::uint32_t length) {
  put_le(document, 0, length, 4);
  return document;
}

// `levels` documents nested below the top one; the deepest holds `inner`.
BsonDocument bson_nested(int levels, const BsonDocument& inner = {}) {
  // Built from the inside out, because a document's length covers its content: 2 levels over an
  // empty inner give {"d":{"d":{}}}.
  BsonDocument current = inner;
  for (int i = 0; i < levels; ++i) {
    BsonDocument outer;
    outer.add_document("d", current);
    current = outer;
  }
  return current;
}

TEST(BsonSave, ReadsTheAcceptedElementTypes) {
  BsonDocument all;
  all.add_double("d", 2.5)
      .add_string("s", "h\xC3\xA9")
      .add_string("e", "")
      .add_document("o", BsonDocument().add_int32("x", 1))
      .add_array("a", BsonDocument().add_int32("0", 7).add_bool("1", true))
      .add_bool("f", false)
      .add_null("n")
      .add_int32("neg", -5)
      .add_int64("big", INT64_MAX);
  // Keys come out in the order they were added. The array's own keys "0" and "1" are gone, as the
  // reader turns it into a JSON array.
  EXPECT_EQ(bson(all.bytes()),
            R"({"d":2.5,"s":"hé","e":"","o":{"x":1},"a":[7,true],"f":false,"n":null,"neg":-5,)"
            R"("big":9223372036854775807})");
  const auto tree =
      progress::read_bson_save(BsonDocument().add_int32("neg", -5).add_int32("pos", 5).bytes());
  ASSERT_TRUE(tree);
  // An unsigned number also counts as an integer, so both checks are needed to show that -5 is
  // held as signed.
  EXPECT_TRUE((*tree)["neg"].is_number_integer() && !(*tree)["neg"].is_number_unsigned());
  EXPECT_TRUE((*tree)["pos"].is_number_unsigned());
}

// In the crossing case x takes bytes 4 to 10 and y bytes 11 to 17, so a length of 13 ends the
// document within y's key.
TEST(BsonSave, RefusesWhatGameSavesDoNotHold) {
  const Bytes empty = BsonDocument().bytes();
  Bytes trailing = empty;
  trailing.push_back(0);
  Bytes bad_terminator = BsonDocument().add_int32("x", 1).bytes();
  bad_terminator.back() = 1;
  // The length ends the document inside its element.
  const Bytes crossing =
      with_length(BsonDocument().add_int32("x", 1).add_int32("y", 2).bytes(), 13);
  Bytes string_not_nul = BsonDocument().add_string("s", "ab").bytes();
  // The last byte is the document's terminator; the one before it is the string's closing NUL.
  string_not_nul[string_not_nul.size() - 2] = 'c';
  const auto raw = [](std::uint8_t type, Bytes value) {
    return BsonDocument().add_raw(type, "k", value).bytes();
  };
  Bytes nan_bits, inf_bits, length1, length0;
  append_le(nan_bits, std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()), 8);
  append_le(inf_bits, std::bit_cast<std::uint64_t>(-std::numeric_limits<double>::infinity()), 8);
  // A BSON string's length counts its closing NUL: length 1 with a lone NUL is the empty string,
  // while length 0 leaves no room for the NUL and is refused.
  append_le(length1, 1, 4);
  length1.push_back(0);
  append_le(length0, 0, 4);
  length0.push_back(0);
  // The nesting cases meet at one depth: a document 32 levels down is accepted if empty, while an
  // element in it, or a 33rd document, is one step too deep.
  const struct {
    const char* name;
    Bytes bytes;
    std::string expected;
  } cases[] = {
      {"length 5", empty, "{}"},
      {"length 4", with_length(empty, 4), "Invalid BSON save length."},
      {"length above 32 MiB", with_length(empty, 33'554'433), "Invalid BSON save length."},
      {"length past the file", with_length(empty, 6), "Truncated BSON save."},
      {"three bytes", Bytes{5, 0, 0}, "The save ends before its data is complete."},
      {"one extra byte", trailing, "Trailing BSON save bytes."},
      {"terminator", bad_terminator, "Invalid BSON document terminator."},
      {"crossing", crossing, "BSON value crosses its document boundary."},
      {"array 0, 2",
       BsonDocument().add_array("a", BsonDocument().add_int32("0", 1).add_int32("2", 2)).bytes(),
       "Invalid BSON array order."},
      {"array 0, 1",
       BsonDocument().add_array("a", BsonDocument().add_int32("0", 1).add_int32("1", 2)).bytes(),
       R"({"a":[1,2]})"},
      {"array 00", BsonDocument().add_array("a", BsonDocument().add_int32("00", 1)).bytes(),
       "Invalid BSON array order."},
      {"duplicate key", BsonDocument().add_int32("a", 1).add_null("a").bytes(),
       "Duplicate BSON save key."},
      {"string length 1", raw(0x02, length1), R"({"k":""})"},
      {"string length 0", raw(0x02, length0), "Invalid BSON string."},
      {"string without NUL", string_not_nul, "Unterminated BSON string."},
      {"NaN", raw(0x01, nan_bits), "Non-finite BSON number."},
      {"infinity", raw(0x01, inf_bits), "Non-finite BSON number."},
      {"boolean 2", raw(0x08, Bytes{2}), "Invalid BSON boolean."},
      {"binary", raw(0x05, Bytes{0, 0, 0, 0, 0}), "Unsupported BSON save field type."},
      {"object id", raw(0x07, Bytes(12, 0)), "Unsupported BSON save field type."},
      {"date-time", raw(0x09, Bytes(8, 0)), "Unsupported BSON save field type."},
      {"key of 1,024 bytes", BsonDocument().add_null(std::string(1'024, 'k')).bytes(),
       "{\"" + std::string(1'024, 'k') + "\":null}"},
      {"key of 1,025 bytes", BsonDocument().add_null(std::string(1'025, 'k')).bytes(),
       "Unterminated save string."},
      {"32 levels, deepest empty", bson_nested(32).bytes(), ""},
      {"an element in the 32nd level", bson_nested(32, BsonDocument().add_null("n")).bytes(),
       std::string(COMPLEX)},
      {"33 levels", bson_nested(33).bytes(), std::string(COMPLEX)},
  };
  for (const auto& c : cases) {
    // An empty expectation asks for success alone. No tree prints as an empty text, so it cannot
    // be mistaken for a real result.
    if (c.expected.empty())
      EXPECT_TRUE(progress::read_bson_save(c.bytes).has_value()) << c.name;
    else
      EXPECT_EQ(bson(c.bytes), c.expected) << c.name;
  }
}

TEST(BsonSave, BoundsValuesAndTexts) {
  // The top document, the array element, the array document and its elements.
  const auto values = [](std::size_t n) {
    // With n = 100,000 the array holds 99,997 integers. Its keys are not counted, unlike the map
    // keys of MessagePack.
    return BsonDocument().add_array("a", bson_int_array(n - 3)).bytes();
  };
  EXPECT_TRUE(progress::read_bson_save(values(100'000)).has_value());
  EXPECT_EQ(bson(values(100'001)), COMPLEX);
  // The limit applies to the text without its closing NUL: 1,048,576 bytes pass although the
  // stored length is one more.
  const auto text = [](std::size_t n) {
    return BsonDocument().add_string("s", std::string(n, 'x')).bytes();
  };
  EXPECT_TRUE(progress::read_bson_save(text(1'048'576)).has_value());
  EXPECT_EQ(bson(text(1'048'577)), "Save string exceeds its limit.");
}

// `levels` arrays nested below the top one; the deepest holds `inner`.
Bytes msgpack_nested(int levels, bool inner_element) {
  // An array header gives its count up front and needs no closing mark, so nesting is written from
  // the outside in: 2 levels without an element give [[[]]], three arrays in all.
  MessagePack pack;
  for (int i = 0; i < levels; ++i) pack.array(1);
  if (inner_element)
    pack.array(1).nil();
  else
    pack.array(0);
  return pack.bytes();
}

TEST(MessagePackSave, ReadsTheAcceptedValues) {
  MessagePack pack;
  // The count must match the pairs that follow. Some values sit at the edges of the encoding: -32
  // is the lowest that fits the one-byte negative form, -33 needs a longer one, and 40 characters
  // exceed the 31 of the shortest string form.
  pack.map(9)
      .str("u")
      .uint(UINT64_MAX)
      .str("n")
      .negative(-33)
      .str("fix")
      .negative(-32)
      .str("f")
      .float64(0.5)
      .str("t")
      .boolean(true)
      .str("z")
      .nil()
      .str("long")
      .str(std::string(40, 'l'))
      .str("a")
      .array(2)
      .uint(200)
      .uint(70'000)
      .str("m")
      .map(0);
  EXPECT_EQ(msgpack(pack.bytes()),
            R"({"u":18446744073709551615,"n":-33,"fix":-32,"f":0.5,"t":true,"z":null,"long":")" +
                std::string(40, 'l') + R"(","a":[200,70000],"m":{}})");
  // Signed forms holding non-negative values read as unsigned integers.
  const auto tree =
      progress::read_messagepack_save(Bytes{0x92, 0xD0, 0x05, 0xD3, 0, 0, 0, 0, 0, 0, 0, 1});
  ASSERT_TRUE(tree);
  EXPECT_TRUE((*tree)[0].is_number_unsigned() && (*tree)[1].is_number_unsigned());
  // 0x3FC00000 is 1.5 as a 32-bit float, and 0xFFFE below is -2 as a signed 16-bit integer;
  // MessagePack stores the high byte first.
  EXPECT_EQ(msgpack(Bytes{0xCA, 0x3F, 0xC0, 0, 0}), "1.5");
  EXPECT_EQ(msgpack(Bytes{0xD1, 0xFF, 0xFE}), "-2");
}

TEST(MessagePackSave, RefusesWhatGameSavesDoNotHold) {
  // Places the value below the root as the second of two declared elements, so the array is
  // complete and the value itself is the cause of the failure.
  const auto in_array = [](Bytes value) { return MessagePack().array(2).nil().raw(value).bytes(); };
  Bytes float_nan{0xCA}, double_inf{0xCB};
  append_be(float_nan, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()), 4);
  append_be(double_inf, std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()), 8);
  const std::string unsupported = "Unsupported MessagePack save value.";
  // The oversized arrays and the oversized map are bare headers, yet they fail for their size and
  // not for missing data: the count is judged before the elements are read. 0x4E21 is 20,001.
  const struct {
    const char* name;
    Bytes bytes;
    std::string expected;
  } cases[] = {
      {"0xC1", Bytes{0xC1}, unsupported},
      {"binary in an array", in_array(Bytes{0xC4, 0x01, 0x00}), unsupported},
      {"fixext in a map", MessagePack().map(1).str("k").raw(Bytes{0xD4, 0x01, 0x00}).bytes(),
       unsupported},
      {"ext 8", in_array(Bytes{0xC7, 0x00, 0x01}), unsupported},
      {"integer key", MessagePack().map(1).uint(1).nil().bytes(), "Save map keys must be strings."},
      // Decided before the second value is read (there is none).
      {"key twice", MessagePack().map(2).str("a").uint(1).str("a").bytes(),
       "Duplicate save map key."},
      {"NaN", float_nan, "Non-finite save number."},
      {"infinity", in_array(double_inf), "Non-finite save number."},
      {"trailing byte", Bytes{0xC0, 0xC0}, "Unexpected trailing MessagePack data."},
      {"empty", Bytes{}, "The save ends before its data is complete."},
      {"short string", Bytes{0xA3, 'a'}, "The save ends before its data is complete."},
      {"bad text", Bytes{0xA1, 0xFF}, "Unsupported save text encoding."},
      {"array of 20,001", MessagePack().array(20'001).bytes(), "Save array is too large."},
      {"array 32 of 20,001", Bytes{0xDD, 0x00, 0x00, 0x4E, 0x21}, "Save array is too large."},
      {"map of 20,001", MessagePack().map(20'001).bytes(), "Save map is too large."},
      {"string of 1,048,577", MessagePack().str(std::string(1'048'577, 's')).bytes(),
       "Save string exceeds its limit."},
      {"string of 1,048,576", MessagePack().str(std::string(1'048'576, 's')).bytes(), ""},
      {"32 levels, deepest empty", msgpack_nested(32, false), ""},
      {"an element in the 32nd level", msgpack_nested(32, true), std::string(COMPLEX)},
      {"33 levels", msgpack_nested(33, false), std::string(COMPLEX)},
  };
  for (const auto& c : cases) {
    if (c.expected.empty())
      EXPECT_TRUE(progress::read_messagepack_save(c.bytes).has_value()) << c.name;
    else
      EXPECT_EQ(msgpack(c.bytes), c.expected) << c.name;
  }
  MessagePack full;
  // The largest count accepted, this time with its elements. With the array itself that makes
  // 20,001 values, far below the total allowed.
  full.array(20'000);
  for (int i = 0; i < 20'000; ++i) full.uint(1);
  EXPECT_TRUE(progress::read_messagepack_save(full.bytes()).has_value());
}

TEST(MessagePackSave, CountsEveryValueAndKey) {
  // The top array, its elements (five arrays and some nils) and 5 × 19,998 integers.
  const auto values = [](int nils) {
    // With 4 nils the count is 1 + 9 + 5 × 19,998 = 100,000, the most accepted; a fifth nil makes
    // 100,001. The integers are spread over five arrays because a single one may hold no more than
    // 20,000 elements.
    MessagePack pack;
    pack.array(static_cast<std::uint32_t>(5 + nils));
    for (int a = 0; a < 5; ++a) {
      pack.array(19'998);
      for (int i = 0; i < 19'998; ++i) pack.uint(0);
    }
    for (int i = 0; i < nils; ++i) pack.nil();
    return pack.bytes();
  };
  EXPECT_TRUE(progress::read_messagepack_save(values(4)).has_value());
  EXPECT_EQ(msgpack(values(5)), COMPLEX);
  // Keys count as values: 1 + 5 maps + 2 × 49,997 keys and values = 100,000.
  const auto map_values = [](bool extra_nil) {
    MessagePack pack;
    pack.array(extra_nil ? 6 : 5);
    for (int m = 0; m < 5; ++m) {
      // The last map is smaller so that the total lands exactly on the limit: 4 × 10,000 + 9,997 =
      // 49,997 entries.
      const int entries = m < 4 ? 10'000 : 9'997;
      pack.map(static_cast<std::uint32_t>(entries));
      // Numbering restarts at k0 in each map, which is accepted because keys must differ within a
      // map and not across the file.
      for (int i = 0; i < entries; ++i) pack.str("k" + std::to_string(i)).nil();
    }
    if (extra_nil) pack.nil();
    return pack.bytes();
  };
  EXPECT_TRUE(progress::read_messagepack_save(map_values(false)).has_value());
  EXPECT_EQ(msgpack(map_values(true)), COMPLEX);
}

}  // namespace
