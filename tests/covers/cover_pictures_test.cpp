// Covers made from pictures as real programs write them: camera JPEGs with
// each EXIF orientation, CMYK and YCCK print work, progressive and grey
// JPEGs, 16-bit and palette PNGs, lossless, lossy and animated WebP. The
// stored thumbnail's pixels are checked: which corner lands where, and what
// colour an edge across a transparent boundary takes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "covers/cover_image.hpp"
#include "support/image_fixtures.hpp"
#include "support/launch_fixtures.hpp"
#include "support/picture_tools.hpp"

namespace {

using covers::Image;
using covers::Size;
using test_support::JpegTurn;
using test_support::Samples;
using test_support::tool_output;
using Rgba = std::array<int, 4>;

constexpr Rgba RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    GREY{128, 128, 128, 255}, WHITE{255, 255, 255, 255};

Samples filled(std::uint32_t w, std::uint32_t h, const Rgba& colour) {
  Samples s{w, h, 3, {}};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
    s.values.insert(s.values.end(),
                    {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2])});
  return s;
}

void paint(Samples& s, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h,
           const Rgba& colour) {
  for (std::uint32_t y = y0; y < y0 + h; ++y)
    for (std::uint32_t x = x0; x < x0 + w; ++x)
      for (std::uint32_t k = 0; k < s.channels; ++k)
        s.values[(std::size_t{y} * s.width + x) * s.channels + k] = std::uint8_t(colour[k]);
}

std::string png_of(const Samples& s) {
  auto png = covers::encode_png({s.width, s.height, s.channels, s.values});
  EXPECT_TRUE(png);
  return png ? *png : std::string();
}

// The stored cover, decoded again.
Image cover_of(std::string_view picture) {
  auto png = covers::make_cover_thumbnail(picture);
  EXPECT_TRUE(png) << png.error();
  if (!png) return {};
  auto image = covers::decode_cover_image(*png);
  EXPECT_TRUE(image);
  return image ? *image : Image{};
}

Rgba pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  Rgba out{0, 0, 0, 255};
  const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * image.channels;
  const bool grey = image.channels <= 2;
  for (int k = 0; k < 3; ++k) out[k] = grey ? p[0] : p[k];
  if (image.channels == 2 || image.channels == 4) out[3] = p[image.channels - 1];
  return out;
}

// Lossy encodings land near the colour, not on it.
::testing::AssertionResult near(const Rgba& got, const Rgba& want, int tolerance = 12) {
  for (int k = 0; k < 4; ++k)
    if (std::abs(got[k] - want[k]) > tolerance)
      return ::testing::AssertionFailure()
             << "got (" << got[0] << "," << got[1] << "," << got[2] << "," << got[3] << ") want ("
             << want[0] << "," << want[1] << "," << want[2] << "," << want[3] << ")";
  return ::testing::AssertionSuccess();
}

// A portrait picture, 32 × 64, as it is meant to be seen: red top left,
// green top right, blue bottom left, grey elsewhere.
Samples marked_portrait() {
  Samples s = filled(32, 64, GREY);
  paint(s, 0, 0, 8, 8, RED);
  paint(s, 24, 0, 8, 8, GREEN);
  paint(s, 0, 56, 8, 8, BLUE);
  return s;
}

TEST(CoverPictures, EveryExifOrientationIsStoredUpright) {
  // How a camera stores the rows for each orientation it writes: the
  // picture turned back, so that the orientation turns it upright.
  struct Case {
    std::uint16_t orientation;
    JpegTurn stored_as;
  } cases[] = {
      {1, JpegTurn::none},       {2, JpegTurn::mirror_x},      {3, JpegTurn::half},
      {4, JpegTurn::mirror_y},   {5, JpegTurn::transpose},     {6, JpegTurn::quarter_left},
      {7, JpegTurn::transverse}, {8, JpegTurn::quarter_right},
  };
  const std::string upright = test_support::jpeg_from(marked_portrait());
  for (const auto& c : cases) {
    for (const bool big_endian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (big_endian ? " MM" : " II"));
      const std::string jpeg = test_support::with_segment(
          test_support::jpeg_turned(upright, c.stored_as),
          test_support::exif_app1(test_support::camera_tiff(c.orientation, big_endian)));
      const Image cover = cover_of(jpeg);
      ASSERT_EQ((Size{cover.width, cover.height}), (Size{360, 720}));
      EXPECT_TRUE(near(pixel(cover, 20, 20), RED, 40));
      EXPECT_TRUE(near(pixel(cover, 339, 20), GREEN, 40));
      EXPECT_TRUE(near(pixel(cover, 20, 699), BLUE, 40));
      EXPECT_TRUE(near(pixel(cover, 339, 699), GREY, 40));
    }
  }
  // A phone's portrait shot: 1280 × 720 stored, a quarter turn to be seen.
  const std::string phone =
      test_support::with_segment(test_support::jpeg_of(1280, 720),
                                 test_support::exif_app1(test_support::camera_tiff(6, false)));
  const Image cover = cover_of(phone);
  EXPECT_EQ((Size{cover.width, cover.height}), (Size{405, 720}));
}

TEST(CoverPictures, AMalformedExifBlockLeavesThePictureAsStored) {
  const std::string tiff = test_support::camera_tiff(6, true);
  const std::string jpeg = test_support::with_segment(
      test_support::jpeg_from(marked_portrait()),
      test_support::exif_app1(tiff.substr(0, tiff.size() - 30)));  // IFD0 cut short
  const Image cover = cover_of(jpeg);
  ASSERT_EQ((Size{cover.width, cover.height}), (Size{360, 720}));
  EXPECT_TRUE(near(pixel(cover, 20, 20), RED, 40));
}

// Four stripes of 16 × 16: red, blue, white, an orange.
Samples stripes() {
  Samples s = filled(64, 16, RED);
  paint(s, 16, 0, 16, 16, BLUE);
  paint(s, 32, 0, 16, 16, WHITE);
  paint(s, 48, 0, 16, 16, {200, 120, 40, 255});
  return s;
}

void expect_stripes(const Image& cover) {
  ASSERT_EQ((Size{cover.width, cover.height}), (Size{1280, 320}));
  EXPECT_TRUE(near(pixel(cover, 160, 160), RED));
  EXPECT_TRUE(near(pixel(cover, 480, 160), BLUE));
  EXPECT_TRUE(near(pixel(cover, 800, 160), WHITE));
  EXPECT_TRUE(near(pixel(cover, 1120, 160), {200, 120, 40, 255}));
}

TEST(CoverPictures, CmykAndYcckJpegsAreShownInRgb) {
  // libjpeg-turbo's YCCK with Adobe's marker, the samples inverted as
  // Photoshop stores them (255 is no ink): red is no cyan and no black.
  Samples ink{64, 16, 4, {}};
  const std::array<std::array<std::uint8_t, 4>, 4> inverted = {{
      {255, 0, 0, 255},      // red: magenta and yellow
      {0, 0, 255, 255},      // blue: cyan and magenta
      {255, 255, 255, 255},  // white: no ink
      {255, 153, 51, 200},   // orange (200, 120, 40): K 55, M 102, Y 204
  }};
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 64; ++x)
      ink.values.insert(ink.values.end(), inverted[x / 16].begin(), inverted[x / 16].end());
  expect_stripes(cover_of(test_support::ycck_jpeg_from(ink)));
}

class CoverPictureTools : public ::testing::Test {
 protected:
  std::string made(const std::string& command, const std::string& output) {
    return tool_output(scratch.path(), command, output);
  }
  void write(const std::string& name, const Samples& picture) {
    test_support::write_file(scratch / name, png_of(picture));
  }
  test_support::ScratchFolder scratch;
};

TEST_F(CoverPictureTools, JpegsAsImageMagickWritesThem) {
  write("stripes.png", stripes());
  struct Case {
    const char* what;
    const char* options;
  } cases[] = {
      {"CMYK, Adobe's inverted YCCK", "-colorspace CMYK"},
      {"progressive", "-interlace JPEG"},
      {"baseline 4:2:0", "-sampling-factor 2x2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_stripes(
        cover_of(made(std::string("convert stripes.png ") + c.options + " out.jpg", "out.jpg")));
  }
  const Image grey = cover_of(made("convert stripes.png -colorspace Gray grey.jpg", "grey.jpg"));
  EXPECT_EQ(grey.channels, 1u);
  EXPECT_TRUE(near(pixel(grey, 800, 160), WHITE));
}

TEST_F(CoverPictureTools, SixteenBitPngsKeepTheirTones) {
  // With gAMA and cHRM, as ImageMagick writes them.
  write("stripes.png", stripes());
  expect_stripes(cover_of(made("convert stripes.png -depth 16 PNG48:deep.png", "deep.png")));
  // Without any colour space chunk a 16-bit file is sRGB too: mid grey stays.
  std::vector<std::uint16_t> rgb;
  for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {0x8080, 0x4040, 0xc0c0});
  const Image cover = cover_of(test_support::png16_without_gamma(4, 4, 3, rgb));
  EXPECT_TRUE(near(pixel(cover, 100, 100), {128, 64, 192, 255}, 1));
  const Image grey =
      cover_of(test_support::png16_without_gamma(2, 2, 1, {0x8080, 0x8080, 0x8080, 0x8080}));
  EXPECT_TRUE(near(pixel(grey, 10, 10), GREY, 1));
}

// 2560 × 4, white and opaque up to column 1280, then transparent: each
// thumbnail pixel of column 640 averages columns 1280 and 1281.
constexpr std::uint32_t EDGE_WIDTH = 2560, EDGE_HEIGHT = 4, EDGE_COLUMN = 640;

Samples edge_over(const Rgba& hidden) {
  Samples s{EDGE_WIDTH, EDGE_HEIGHT, 4, {}};
  for (std::uint32_t y = 0; y < EDGE_HEIGHT; ++y)
    for (std::uint32_t x = 0; x < EDGE_WIDTH; ++x) {
      const Rgba& c = x <= 1280 ? WHITE : hidden;
      s.values.insert(s.values.end(), {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]),
                                       std::uint8_t(c[3])});
    }
  return s;
}

TEST_F(CoverPictureTools, TransparentEdgesCarryNoHiddenColour) {
  const Rgba half_white{255, 255, 255, 128};
  std::vector<std::uint8_t> indices;
  for (std::uint32_t y = 0; y < EDGE_HEIGHT; ++y)
    for (std::uint32_t x = 0; x < EDGE_WIDTH; ++x) indices.push_back(x <= 1280 ? 1 : 0);
  write("edge.png", edge_over({0, 0, 0, 0}));
  struct Case {
    const char* what;
    std::string png;
  } cases[] = {
      {"transparent black, as editors save it", png_of(edge_over({0, 0, 0, 0}))},
      {"transparent magenta", png_of(edge_over({255, 0, 255, 0}))},
      {"a palette whose transparent entry is magenta",
       test_support::palette_png(EDGE_WIDTH, EDGE_HEIGHT, {0xff00ff00, 0xffffffff}, indices)},
      {"ImageMagick's palette PNG with tRNS",
       made("convert edge.png PNG8:palette.png", "palette.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Image cover = cover_of(c.png);
    ASSERT_EQ((Size{cover.width, cover.height}), (Size{1280, 2}));
    EXPECT_EQ(pixel(cover, EDGE_COLUMN, 1), half_white);
    EXPECT_EQ(pixel(cover, EDGE_COLUMN - 1, 1), WHITE);
    EXPECT_EQ(pixel(cover, EDGE_COLUMN + 1, 1)[3], 0);
  }
}

TEST_F(CoverPictureTools, WebPsAsLibwebpWritesThem) {
  write("stripes.png", stripes());
  struct Case {
    const char* what;
    const char* command;
  } cases[] = {
      {"lossless", "cwebp -quiet -lossless stripes.png -o out.webp"},
      {"lossy", "cwebp -quiet -q 90 stripes.png -o out.webp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_stripes(cover_of(made(c.command, "out.webp")));
  }
}

TEST_F(CoverPictureTools, AnAnimatedWebPGivesItsFirstFrame) {
  write("stripes.png", stripes());
  write("blue.png", filled(64, 16, BLUE));
  const Image animation = cover_of(
      made("img2webp -loop 0 -lossless -d 100 stripes.png -d 100 blue.png -o animation.webp",
           "animation.webp"));
  expect_stripes(animation);

  // A first frame smaller than the canvas is drawn at its offset on a
  // transparent canvas.
  write("red.png", filled(16, 8, RED));
  made("cwebp -quiet -lossless red.png -o red.webp && cwebp -quiet -lossless blue.png -o blue.webp",
       "blue.webp");
  const Image offset = cover_of(
      made("webpmux -frame red.webp +100+8+4 -frame blue.webp +100+0+0 -loop 0 -o offset.webp",
           "offset.webp"));
  ASSERT_EQ((Size{offset.width, offset.height}), (Size{1280, 320}));
  EXPECT_EQ(pixel(offset, 10, 10)[3], 0);
  EXPECT_EQ(pixel(offset, 8 * 20 + 10, 4 * 20 + 10), RED);
  EXPECT_EQ(pixel(offset, 1270, 310)[3], 0);
}

}  // namespace
