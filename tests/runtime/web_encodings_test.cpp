/*
 * Checks two text encoders against fixed strings, including empty input, bytes above 0x7F and
 * characters that must pass unchanged.
 */
#include <gtest/gtest.h>

#include "runtime/base64.hpp"
#include "runtime/form_urlencoded.hpp"

namespace {

TEST(Base64, PadsToWholeGroupsWithTheStandardAlphabet) {
  EXPECT_EQ(runtime::base64(""), "");
  EXPECT_EQ(runtime::base64("f"), "Zg==");
  EXPECT_EQ(runtime::base64("fo"), "Zm8=");
  EXPECT_EQ(runtime::base64("foo"), "Zm9v");
  // The bytes fb ff bf split into the six-bit values 62, 63, 62, 63, the two places where the
  // standard alphabet has + and /.
  EXPECT_EQ(runtime::base64(std::string("\xfb\xff\xbf", 3)), "+/+/");
}

TEST(FormUrlencoded, KeepsOnlyTheUnreservedSetAndWritesSpaceAsPlus) {
  EXPECT_EQ(runtime::form_urlencode("a b+c&d=e"), "a+b%2Bc%26d%3De");
  EXPECT_EQ(runtime::form_urlencode("*-._~!'()/?"), "*-._%7E%21%27%28%29%2F%3F");
  EXPECT_EQ(runtime::form_urlencode("\xc3\xa9"), "%C3%A9");
  EXPECT_EQ(runtime::form_urlencode({{"q", ""}, {"view", "all"}}), "q=&view=all");
  EXPECT_EQ(runtime::form_urlencode(std::vector<std::pair<std::string, std::string>>{}), "");
}

}  // namespace
