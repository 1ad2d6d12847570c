// Decoded copies of the page's files: the same bytes as decoding, kept only
// within the budget, and a stream that does not decode keeps nothing.
#include "assets/decoded_assets.hpp"

#include <gtest/gtest.h>

#include "assets/table_builder.hpp"

namespace {

TEST(DecodedAssets, KeepsWhatFitsTheBudgetAndDecodesTheRestEachTime) {
  const std::string small(1000, 's'), large(3000, 'l'), other(1500, 'o');
  const auto built = assets::build_asset_table(
      {{"/small.js", small}, {"/large.js", large}, {"/other.css", other}});
  const auto stream = [&](std::string_view key) { return *assets::lookup_asset(built.table, key); };
  assets::DecodedAssets decoded(2600);
  // Asked twice each: the second answer comes from the copy when one is kept.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(decoded.decoded("/small.js", stream("/small.js")).value(), small);
    EXPECT_EQ(decoded.decoded("/large.js", stream("/large.js")).value(), large);
    EXPECT_EQ(decoded.decoded("/other.css", stream("/other.css")).value(), other);
  }
  EXPECT_EQ(decoded.held_bytes(), small.size() + other.size());  // the large one never fit

  const std::uint8_t broken[] = {0x1b, 0xff, 0xff, 0x00};
  EXPECT_EQ(decoded.decoded("/broken.js", broken).error(), "The page asset could not be decoded.");
  EXPECT_EQ(decoded.held_bytes(), small.size() + other.size());
}

}  // namespace
