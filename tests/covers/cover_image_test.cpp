// Cover thumbnails: decoding within the limits, fitting into 1280 × 720,
// box averaging, and storing covers by content. Fixture images are made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/core.hpp"
#include "covers/cover_image.hpp"
#include "covers/covers.hpp"
#include "support/image_fixtures.hpp"
#include "support/launch_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using covers::Image;
using covers::Size;
using test_support::be32;
using test_support::jpeg_of;
// Gives a whole chunk, length and checksum included, so results can be joined directly into a PNG.
const auto chunk = test_support::png_chunk;

// Fills every channel with the same value, alpha too where there is one. Widening w to size_t
// first keeps the product from wrapping at 32 bits.
Image solid(std::uint32_t w, std::uint32_t h, std::uint32_t channels, std::uint8_t value = 200) {
  return {w, h, channels, std::vector<std::uint8_t>(std::size_t{w} * h * channels, value)};
}

std::string png_of(const Image& image) {
  auto png = covers::encode_png(image);
  EXPECT_TRUE(png);
  return *png;
}

// A failed decode gives the empty Size, so the caller's comparison fails too and nothing is
// dereferenced. ASSERT_TRUE is no option here, as it needs a function that returns void.
Size decoded_size(std::string_view png) {
  auto image = covers::decode_cover_image(png);
  EXPECT_TRUE(image);
  return image ? Size{image->width, image->height} : Size{};
}

// An animated PNG of two frames: the default image (the IDAT one) and a
// second frame in fdAT. Decoders that ignore animation show the first.
std::string animated_png(const Image& first) {
  const std::string still = png_of(first);
  // Split the still PNG into its chunks: signature, IHDR, ..., IDAT..., IEND.
  std::string out = still.substr(0, 8);
  // Consecutive IDAT chunks split a single zlib stream, so their data has to be joined in file
  // order before it can be written out as one chunk.
  std::string idat_data;
  std::size_t at = 8;
  std::string ihdr;
  while (at < still.size()) {
    // Chunk lengths are big-endian. Each byte passes through uint8_t first because char may be
    // signed: 0x80 would otherwise widen to 0xffffff80 and spoil the sum.
    const auto len = (std::uint32_t(std::uint8_t(still[at])) << 24) |
                     (std::uint32_t(std::uint8_t(still[at + 1])) << 16) |
                     (std::uint32_t(std::uint8_t(still[at + 2])) << 8) |
                     std::uint32_t(std::uint8_t(still[at + 3]));
    const std::string type = still.substr(at + 4, 4);
    if (type == "IHDR") ihdr = still.substr(at, 12 + len);
    if (type == "IDAT") idat_data += still.substr(at + 8, len);
    // Length, type and checksum take 4 bytes each around the data. IHDR, with 13 bytes of data,
    // moves the position from 8 to 33.
    at += 12 + len;
  }
  // The frame control fields after the sequence number: size, offset 0,0, a delay of 1/10 second,
  // then no disposal and no blending. The explicit length 6 keeps the NUL bytes, which would
  // otherwise end the string.
  const std::string fctl = be32(first.width) + be32(first.height) + be32(0) + be32(0) +
                           std::string("\0\x01\0\x0a\0\0", 6);
  out += ihdr;
  out += chunk("acTL", be32(2) + be32(0));
  // fcTL and fdAT chunks share one sequence count, here 0, 1, 2. An fcTL ahead of IDAT is what
  // makes the default image the first frame.
  out += chunk("fcTL", be32(0) + fctl);
  out += chunk("IDAT", idat_data);
  out += chunk("fcTL", be32(1) + fctl);
  out += chunk("fdAT", be32(2) + idat_data);
  out += chunk("IEND", "");
  return out;
}

TEST(CoverImage, FitsEverySizeInto1280By720) {
  struct Case {
    Size source, expected;
  } cases[] = {
      {{100, 100}, {720, 720}},  {{1920, 1080}, {1280, 720}}, {{1, 8192}, {1, 720}},
      {{640, 360}, {1280, 720}}, {{4000, 1000}, {1280, 320}}, {{8192, 1}, {1280, 1}},
  };
  // The smaller of 1280/width and 720/height is the scale, and it enlarges as well as shrinks: 100
  // × 100 grows by 7.2 to 720 × 720, 4000 × 1000 shrinks by 0.32 to 1280 × 320. For 1 × 8192 the
  // width would come to about 0.09, so a side is kept at 1 or more.
  for (const auto& c : cases) {
    EXPECT_EQ(covers::fit_within(c.source), c.expected) << c.source.width << "x" << c.source.height;
  }
  // Through the whole pipeline, from PNG and from JPEG.
  for (const auto& c : {cases[0], cases[1], cases[2]}) {
    auto png = covers::make_cover_thumbnail(png_of(solid(c.source.width, c.source.height, 3)));
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(decoded_size(*png), c.expected);
  }
  auto from_jpeg = covers::make_cover_thumbnail(jpeg_of(1920, 1080));
  ASSERT_TRUE(from_jpeg) << from_jpeg.error();
  EXPECT_EQ(decoded_size(*from_jpeg), (Size{1280, 720}));
}

TEST(CoverImage, ReductionAveragesTheSourcePixelsOnEachTarget) {
  Image source{4, 2, 1, {0, 10, 20, 30, 100, 110, 120, 130}};
  // Each target pixel averages a 2 × 2 block: (0 + 10 + 100 + 110) / 4 = 55 and (20 + 30 + 120 +
  // 130) / 4 = 75.
  const auto half = covers::resample_box(source, {2, 1});
  EXPECT_EQ(half.pixels, (std::vector<std::uint8_t>{55, 75}));
  // When enlarging, a target pixel lies within one source pixel and takes its value, so pixels are
  // repeated and not blended.
  const auto doubled = covers::resample_box(Image{2, 1, 2, {1, 2, 3, 4}}, {4, 1});
  EXPECT_EQ(doubled.pixels, (std::vector<std::uint8_t>{1, 2, 1, 2, 3, 4, 3, 4}));
  // The channel layout survives the round trip.
  auto grey_alpha = covers::decode_cover_image(png_of(Image{1, 1, 2, {7, 9}}));
  ASSERT_TRUE(grey_alpha);
  EXPECT_EQ(grey_alpha->channels, 2u);
  EXPECT_EQ(grey_alpha->pixels, (std::vector<std::uint8_t>{7, 9}));
}

TEST(CoverImage, ColoursAreWeightedByAlpha) {
  // Two source pixels onto one: colour = sum(colour × alpha) / sum(alpha),
  // alpha = the plain average; a wholly transparent target is transparent
  // black.
  struct Case {
    const char* what;
    std::uint32_t channels;
    std::vector<std::uint8_t> pixels, expected;
  } cases[] = {
      {"white beside transparent black", 4, {255, 255, 255, 255, 0, 0, 0, 0}, {255, 255, 255, 128}},
      {"white beside transparent magenta",
       4,
       {255, 255, 255, 255, 255, 0, 255, 0},
       {255, 255, 255, 128}},
      {"half-transparent red beside blue", 4, {255, 0, 0, 128, 0, 0, 255, 255}, {85, 0, 170, 192}},
      {"both transparent", 4, {255, 0, 255, 0, 9, 9, 9, 0}, {0, 0, 0, 0}},
      {"grey beside transparent black", 2, {200, 255, 0, 0}, {200, 128}},
      {"no alpha: the plain average", 3, {255, 255, 255, 0, 0, 0}, {128, 128, 128}},
  };
  for (const auto& c : cases) {
    // Half-transparent red beside blue: the alphas sum to 128 + 255 = 383, so red is 255 × 128 /
    // 383 ≈ 85, blue 255 × 255 / 383 ≈ 170 and alpha 383 / 2 rounds up to 192. The black and
    // magenta rows expect the same result, since a colour with alpha 0 has no weight.
    const auto out = covers::resample_box(Image{2, 1, c.channels, c.pixels}, {1, 1});
    EXPECT_EQ(out.pixels, c.expected) << c.what;
  }
}

TEST(CoverImage, SidesUpTo8192DecodeAndOneMoreFails) {
  EXPECT_TRUE(covers::decode_cover_image(png_of(solid(8192, 100, 1))));
  EXPECT_TRUE(covers::decode_cover_image(png_of(solid(100, 8192, 1))));
  // One row exceeds the width and the other the height. At about 0.8 MB of pixels neither comes
  // near the memory limit, so the side alone causes the refusal.
  for (const auto& image : {solid(8193, 100, 1), solid(100, 8193, 1)}) {
    auto decoded = covers::decode_cover_image(png_of(image));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), "Could not decode this image within the 8192px / 128 MB limit.");
  }
  auto jpeg = covers::decode_cover_image(jpeg_of(8193, 8));
  ASSERT_FALSE(jpeg);
  EXPECT_EQ(jpeg.error(), "Could not decode this image within the 8192px / 128 MB limit.");
}

TEST(CoverImage, PixelsOver128MiBAreRefusedFromTheHeader) {
  // 8192 × 8192 RGBA needs 256 MiB: the header alone decides, so a file
  // whose pixel data is missing fails the same way without any decoding.
  std::string ihdr = be32(8192) + be32(8192) + std::string("\x08\x06\0\0\0", 5);
  // Both sides are exactly at the 8192 limit, which leaves the memory limit as the only size rule
  // this header breaks. Its last five bytes begin with bit depth 8 and colour type 6, which is
  // RGBA.
  const std::string header_only =
      std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
  auto decoded = covers::decode_cover_image(header_only);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "Could not decode this image within the 8192px / 128 MB limit.");
}

TEST(CoverImage, CorruptDataFailsWithTheDecodeText) {
  const std::string png = png_of(solid(64, 64, 3));
  const std::string jpeg = jpeg_of(64, 64);
  for (const std::string& bytes :
       {png.substr(0, png.size() / 2), jpeg.substr(0, 40), std::string("GIF89a....."),
        std::string("RIFF\x10\0\0\0WEBPVP8 junk", 20), std::string()}) {
    // Calls the whole pipeline, not the decoder alone, so the decoder's text is shown to reach the
    // caller of make_cover_thumbnail.
    auto decoded = covers::make_cover_thumbnail(bytes);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), "Could not decode this image within the 8192px / 128 MB limit.");
  }
}

TEST(CoverImage, AnAnimatedPngGivesItsFirstFrame) {
  Image red{300, 200, 3, {}};
  for (std::size_t i = 0; i < 300 * 200; ++i) red.pixels.insert(red.pixels.end(), {255, 0, 0});
  auto png = covers::make_cover_thumbnail(animated_png(red));
  ASSERT_TRUE(png) << png.error();
  auto thumb = covers::decode_cover_image(*png);
  ASSERT_TRUE(thumb);
  // 720 / 200 = 3.6 is the smaller scale, and 300 × 3.6 = 1080.
  EXPECT_EQ((Size{thumb->width, thumb->height}), (Size{1080, 720}));
  EXPECT_EQ(thumb->pixels[0], 255);
  EXPECT_EQ(thumb->pixels[1], 0);
}

// The scratch folder is declared before the Core because the Core's path is built from it, and
// members are initialised in declaration order. Only the data folder is created; the tests rely on
// its covers folder not existing yet.
class Covers : public ::testing::Test {
 protected:
  Covers() : core(test_support::make_test_core(scratch / "data")) {
    fs::create_directories(scratch / "data");
  }
  test_support::ScratchFolder scratch;
  runtime::Core core;
};

TEST_F(Covers, TheFileSizeLimitIsCheckedBeforeDecoding) {
  const auto at_limit = scratch / "at-limit.png";
  // The content is no image, so the error text tells which step refused it: a file of exactly the
  // limit passes the size check and fails in decoding, one byte more fails on size.
  test_support::write_file(at_limit, std::string(covers::MAX_COVER_FILE_BYTES, 'x'));
  auto read = covers::prepare_cover_png(at_limit);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Could not decode this image within the 8192px / 128 MB limit.");
  const auto over = scratch / "over.png";
  test_support::write_file(over, std::string(covers::MAX_COVER_FILE_BYTES + 1, 'x'));
  read = covers::prepare_cover_png(over);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Choose an image smaller than 20 MB.");
  read = covers::prepare_cover_png(scratch / "missing.png");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Image unavailable.");
}

TEST_F(Covers, TheSamePictureForTwoGamesIsOneFileNamedByContent) {
  test_support::write_file(scratch / "a.png", png_of(solid(100, 50, 3)));
  auto png = covers::prepare_cover_png(scratch / "a.png");
  ASSERT_TRUE(png) << png.error();
  ASSERT_TRUE(covers::store_cover(core, "zelda64", *png, 1));
  ASSERT_TRUE(covers::store_cover(core, "shipwright", *png, 1));
  // The hash is taken over the prepared thumbnail, not over the chosen file a.png.
  const std::string name = text::sha256_hex(*png) + ".png";
  EXPECT_EQ(core.preferences.document->games.at("zelda64").cover, name);
  EXPECT_EQ(core.preferences.document->games.at("shipwright").cover, name);
  // A game without preferences got the defaults with only the cover set.
  auto expected = preferences::GamePreferences{};
  expected.cover = name;
  EXPECT_EQ(core.preferences.document->games.at("zelda64"), expected);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& f : fs::directory_iterator(scratch / "data" / "covers"))
    ++files;
  EXPECT_EQ(files, 1u);

  // The result is keyed by game, so the one shared file appears twice, each time as a data URL
  // that carries the picture itself.
  const auto images = covers::local_cover_images(core);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_TRUE(images.at("zelda64").starts_with("data:image/png;base64,iVBORw0KGgo"));
}

TEST_F(Covers, RefusalsLeaveNoFileBehind) {
  const std::string png = png_of(solid(2, 2, 3));
  auto unknown = covers::store_cover(core, "no-such-game", png, 1);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Unknown game.");
  // Checked before the link below is made, because exists() follows links and would then find the
  // target folder.
  EXPECT_FALSE(fs::exists(scratch / "data" / "covers"));

  fs::create_directories(scratch / "elsewhere");
  // The link leads to a real folder, so a store that followed it would leave a file in
  // "elsewhere"; finding that folder empty shows that the refusal comes before any write.
  fs::create_directory_symlink(scratch / "elsewhere", scratch / "data" / "covers");
  auto linked = covers::store_cover(core, "zelda64", png, 1);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error(), "Artwork folder cannot be a link.");
  EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
}

}  // namespace
