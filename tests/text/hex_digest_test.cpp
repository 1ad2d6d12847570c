/*
 * Checks the form of a SHA-256 text and the comparison of two digests.
 */
#include "text/hex_digest.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(HexDigest, FormAcceptsEitherCase) {
  EXPECT_TRUE(text::is_sha256_hex(std::string(64, 'a')));
  EXPECT_TRUE(text::is_sha256_hex(std::string(32, 'F') + std::string(32, '9')));
  EXPECT_FALSE(text::is_sha256_hex(std::string(63, 'a')));
  EXPECT_FALSE(text::is_sha256_hex(std::string(65, 'a')));
  EXPECT_FALSE(text::is_sha256_hex(std::string(63, 'a') + "g"));
  EXPECT_FALSE(text::is_sha256_hex(""));
}

// The comparison does not ask for a digest's form: short texts and two empty ones compare as well.
TEST(HexDigest, ComparisonIgnoresLetterCaseOnly) {
  EXPECT_TRUE(text::same_digest("abcDEF09", "ABCdef09"));
  EXPECT_FALSE(text::same_digest("abc", "abd"));
  EXPECT_FALSE(text::same_digest("abc", "abcd"));
  EXPECT_TRUE(text::same_digest("", ""));
}
