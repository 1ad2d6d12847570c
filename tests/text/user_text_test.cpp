/*
 * Checks the validator of text typed by users: what it counts, what it refuses, what it trims and
 * the message it gives. The table fixes the order of these steps too, with rows where trimming
 * first would change the answer.
 */
#include "text/user_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string repeat(std::string_view piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

struct TextCase {
  std::string text;
  std::uint64_t limit;
  std::optional<std::string> result;  // none: refused
};

// The limit counts code points, not bytes: 48 emoji are 192 bytes and still fit 48. Control
// characters are refused even at an edge where trimming would remove them, except tab and newline.
// Some literals are split because a hex escape would swallow the "a" that follows it.
TEST(ValidateUserText, Boundaries) {
  const std::string emoji = "\xF0\x9F\x8E\xAE";  // U+1F3AE, four bytes
  const TextCase cases[] = {
      {repeat("a", 48), 48, repeat("a", 48)},
      {repeat("a", 49), 48, std::nullopt},
      {" " + repeat("a", 48), 48, std::nullopt},  // counted before trimming
      {repeat(emoji, 48), 48, repeat(emoji, 48)},
      {repeat(emoji, 49), 48, std::nullopt},
      {repeat("\xC3\xA9", 10), 10, repeat("\xC3\xA9", 10)},
      {"", 0, ""},
      {"a", 0, std::nullopt},
      {"a\tb\nc", 10, "a\tb\nc"},
      {"a\rb", 10, std::nullopt},
      {std::string("a\0b", 3), 10, std::nullopt},
      {"a\x7f", 10, std::nullopt},
      {"a\xC2\x85", 10, std::nullopt},  // U+0085: white space, but a control character
      {"a\xC2\x9F", 10, std::nullopt},
      {"a\xC2\xA0", 10, "a"},  // U+00A0 is trimmed, not refused
      {"a\x1f", 10, std::nullopt},
      {"\x0b"
       "a",
       10, std::nullopt},  // vertical tab is a control character
      {"  abcd\n", 10, "abcd"},
      {"     ", 10, ""},
      {"\t\n", 10, ""},
      {"\xE3\x80\x80\xE2\x80\xA8 x y \xE2\x80\xAF\xE1\x9A\x80\xE2\x80\x8A", 10, "x y"},
      {"\xE2\x80\x8B"
       "x",
       10,
       "\xE2\x80\x8B"
       "x"},                        // U+200B is not White_Space
      {"a\xFF", 10, std::nullopt},  // not UTF-8
  };
  for (const auto& c : cases) {
    auto r = text::validate_user_text(c.text, c.limit);
    if (c.result) {
      // ASSERT, not EXPECT, because the next line reads a value that a refusal does not hold.
      // PrintToString makes control bytes visible in the failure.
      ASSERT_TRUE(r) << testing::PrintToString(c.text);
      EXPECT_EQ(*r, *c.result) << testing::PrintToString(c.text);
    } else {
      ASSERT_FALSE(r) << testing::PrintToString(c.text);
      EXPECT_EQ(r.error(), "Use text up to " + std::to_string(c.limit) +
                               " characters, without control characters.");
    }
  }
}

TEST(ValidateUserText, MessageCarriesTheCallersLimit) {
  EXPECT_EQ(text::validate_user_text(repeat("x", 4001), 4000).error(),
            "Use text up to 4000 characters, without control characters.");
}

}  // namespace
