/*
 * Checks a cursor that walks over save bytes: it moves on when a read succeeds and stays where it
 * was when one fails. The tests read the position after failures as well as the results, since a
 * caller may go on from there. Text reads add a length limit and strict UTF-8. The last test is
 * separate and covers file name comparison without regard to ASCII case.
 */
#include "progress/readers/save_cursor.hpp"

#include <gtest/gtest.h>

#include "support/saves/save_bytes.hpp"
#include "text/ascii_case.hpp"

namespace {

using progress::SaveCursor;
using test_support::saves::Bytes;

TEST(SaveCursor, TakesBytesOnlyWhenTheyAreThere) {
  const Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8, 9};
  SaveCursor cursor{.bytes = bytes};
  // Big-endian: the first byte is the most significant. The cursor is now at 8 with one byte left.
  EXPECT_EQ(progress::read_save_uint_be(cursor, 8).value(), 0x0102030405060708u);
  EXPECT_EQ(progress::take_save_bytes(cursor, 2).error(),
            "The save ends before its data is complete.");
  EXPECT_EQ(cursor.position, 8u);
  // 8 + (UINT64_MAX - 7) is exactly 2^64, so the end would wrap to 0; this is reported apart from
  // running out of bytes.
  EXPECT_EQ(progress::take_save_bytes(cursor, UINT64_MAX - 7).error(), "Save length overflow.");
  EXPECT_EQ(progress::read_save_byte(cursor).value(), 9);
  EXPECT_EQ(progress::read_save_byte(cursor).error(), "The save ends before its data is complete.");
  // Taking nothing succeeds even when no byte is left.
  EXPECT_TRUE(progress::take_save_bytes(cursor, 0).has_value());
}

TEST(SaveCursor, DecodesTextUpToItsLimit) {
  // One byte over the limit, so the longer request below has enough bytes and can fail only on the
  // limit.
  const Bytes big(progress::MAX_SAVE_TEXT_BYTES + 1, 'a');
  SaveCursor at_limit{.bytes = big};
  EXPECT_EQ(progress::decode_save_text(at_limit, progress::MAX_SAVE_TEXT_BYTES).value().size(),
            progress::MAX_SAVE_TEXT_BYTES);
  SaveCursor over{.bytes = big};
  EXPECT_EQ(progress::decode_save_text(over, progress::MAX_SAVE_TEXT_BYTES + 1).error(),
            "Save string exceeds its limit.");
  EXPECT_EQ(over.position, 0u);
  // The limit is checked before any byte is looked at.
  const Bytes few(3, 'a');
  SaveCursor short_text{.bytes = few};
  EXPECT_EQ(progress::decode_save_text(short_text, progress::MAX_SAVE_TEXT_BYTES + 1).error(),
            "Save string exceeds its limit.");
  // In order: a lead byte without its continuation, a surrogate (U+D800), an overlong NUL, and a
  // code point above U+10FFFF.
  for (const Bytes& bad : {Bytes{0xC3, 0x28}, Bytes{0xED, 0xA0, 0x80}, Bytes{0xC0, 0x80},
                          Bytes{0xF4, 0x90, 0x80, 0x80}}) {
    SaveCursor cursor{.bytes = bad};
    EXPECT_EQ(progress::decode_save_text(cursor, bad.size()).error(),
              "Unsupported save text encoding.");
    EXPECT_EQ(cursor.position, 0u);
  }
  const Bytes good{0xE2, 0x80, 0x93, 'x'};
  SaveCursor cursor{.bytes = good};
  EXPECT_EQ(progress::decode_save_text(cursor, 4).value(), "\xE2\x80\x93x");
}

TEST(SaveCursor, ReadsNulTerminatedStrings) {
  // The limit counts the text without its NUL: 512 letters pass with a limit of 512 and leave the
  // cursor at 513, while 513 letters fail. With a limit of 0 a lone NUL is still an empty string.
  // The end is one past the NUL on success and the start on failure, even when the NUL was found
  // but the text is not valid UTF-8.
  struct Case {
    Bytes bytes;
    std::uint64_t start;
    std::uint64_t limit;
    std::string expected;
    std::uint64_t end;
  } cases[] = {
      {[] {
         Bytes b(512, 'a');
         b.push_back(0);
         return b;
       }(),
       0, 512, std::string(512, 'a'), 513},
      {[] {
         Bytes b(513, 'a');
         b.push_back(0);
         return b;
       }(),
       0, 512, "Unterminated save string.", 0},
      {Bytes{'a', 'b', 0, 'c'}, 0, 512, "ab", 3},
      {Bytes{0}, 0, 0, "", 1},
      {Bytes{'a', 'b'}, 0, 512, "Unterminated save string.", 0},
      // Exactly at the end the search is empty; past it the position is invalid.
      {Bytes{'a', 0}, 2, 512, "Unterminated save string.", 2},
      {Bytes{'a', 0}, 3, 512, "Invalid save string.", 3},
      {Bytes{0xFF, 0}, 0, 512, "Unsupported save text encoding.", 0},
  };
  for (const auto& c : cases) {
    SaveCursor cursor{.bytes = c.bytes, .position = c.start};
    const auto text = progress::read_save_c_string(cursor, c.limit);
    // The text and the error share one column, and a row tells them apart by its words.
    EXPECT_EQ(text ? *text : text.error(), c.expected);
    EXPECT_EQ(cursor.position, c.end);
  }
}

TEST(MatchesNameIgnoreCase, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(text::matches_name_ignore_case("MORROWIND.ESM", "Morrowind.esm"));
  EXPECT_TRUE(text::matches_name_ignore_case("extractor.exe", "EXTRACTOR.EXE"));
  EXPECT_FALSE(text::matches_name_ignore_case("Morrowind.esn", "Morrowind.esm"));
  EXPECT_FALSE(text::matches_name_ignore_case("Morrowind_esm", "Morrowind.esm"));
  // '@' and '`', '[' and '{' differ only in the case bit but are no letters.
  EXPECT_FALSE(text::matches_name_ignore_case("@[", "`{"));
  // A name that is only the beginning of the other does not match; the lengths must agree.
  EXPECT_FALSE(text::matches_name_ignore_case("Morrowind.es", "Morrowind.esm"));
}

}  // namespace
