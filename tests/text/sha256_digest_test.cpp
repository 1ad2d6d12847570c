#include "text/sha256_digest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/sha256.hpp"
#include "text/shared_text.hpp"

namespace {

using text::Sha256Digest;
using text::SharedText;

// Every text comes back as it was given, whether it was held as 32 bytes or
// kept as a text, and it equals only itself.
TEST(Sha256Digest, GivesBackTheTextItWasMadeOf) {
  const std::string computed = text::sha256_hex("abc");
  std::string upper = computed;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> texts{
      computed,
      upper,                       // stored in upper case
      "",                          // the empty default
      std::string(64, '0'),        // digits, all zero
      std::string(63, 'a'),        // too short
      std::string(63, 'a') + "g",  // not hexadecimal
      "s",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const Sha256Digest digest(text);
    EXPECT_EQ(digest.text(), text);
    EXPECT_TRUE(digest == text);
    for (const auto& other : texts) {
      if (other != text) {
        EXPECT_FALSE(digest == other) << other;
      }
    }
  }
  EXPECT_EQ(Sha256Digest().text(), "");
  EXPECT_EQ(Sha256Digest(computed), Sha256Digest(computed));
  EXPECT_FALSE(Sha256Digest(computed) == Sha256Digest(upper));
  EXPECT_FALSE(Sha256Digest("") == Sha256Digest(std::string(64, '0')));
}

TEST(SharedText, CopiesShareOneTextThatOutlivesTheFirstHolder) {
  SharedText copy;
  {
    const SharedText first(std::string("data/textures/pack-1/texture-17.dds"));
    copy = first;
    EXPECT_TRUE(copy.shares_with(first));
    EXPECT_FALSE(SharedText(first.view()).shares_with(first));
  }
  EXPECT_EQ(copy, "data/textures/pack-1/texture-17.dds");
  SharedText moved = std::move(copy);
  EXPECT_EQ(moved.view(), "data/textures/pack-1/texture-17.dds");
  moved = moved;
  EXPECT_EQ(moved.size(), 35u);
  moved = SharedText("");
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved, "");
}

}  // namespace
