/*
 * Checks Base64 padding for each remainder of three, and bytes that encode to both `+` and `/`.
 */
#include <gtest/gtest.h>

#include "text/base64.hpp"

namespace {

TEST(Base64, PadsToWholeGroupsWithTheStandardAlphabet) {
  EXPECT_EQ(text::base64(""), "");
  EXPECT_EQ(text::base64("f"), "Zg==");
  EXPECT_EQ(text::base64("fo"), "Zm8=");
  EXPECT_EQ(text::base64("foo"), "Zm9v");
  EXPECT_EQ(text::base64(std::string("\xfb\xff\xbf", 3)), "+/+/");
}

}  // namespace
