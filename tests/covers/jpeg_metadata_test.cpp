// Reading a JPEG's EXIF orientation and Adobe marker: both byte orders, and
// every malformed block read as no orientation rather than refused.
#include <gtest/gtest.h>

#include "covers/jpeg_metadata.hpp"
#include "support/image_fixtures.hpp"

namespace {

using test_support::camera_tiff;
using test_support::exif_app1;
using test_support::with_segment;

// A plain 16 by 16 picture that carries neither block, so whatever a test reads back comes from
// the segment it spliced in.
std::string flat_jpeg() {
  return test_support::jpeg_from({16, 16, 3, std::vector<std::uint8_t>(16 * 16 * 3, 90)});
}

// Little-endian TIFF with IFD0 at 8 holding the given raw entry bytes.
std::string tiff_with_entry(std::string_view entry, std::uint16_t count = 1) {
  // The explicit lengths keep the NUL bytes. The count goes in low byte first, and the last four
  // zeros are the offset of a next IFD, meaning none. With count 2 and one 12-byte entry, the
  // directory claims 24 bytes while only 16 follow.
  return std::string("II*\0\x08\0\0\0", 8) + char(count & 0xff) + char(count >> 8) +
         std::string(entry) + std::string(4, '\0');
}

TEST(JpegMetadata, ReadsTheOrientationInEitherByteOrder) {
  for (std::uint16_t value = 1; value <= 8; ++value) {
    for (const bool big_endian : {false, true}) {
      const std::string jpeg = with_segment(flat_jpeg(), exif_app1(camera_tiff(value, big_endian)));
      EXPECT_EQ(covers::read_jpeg_metadata(jpeg).orientation, value)
          << value << (big_endian ? " MM" : " II");
    }
  }
  // Without an Exif block the whole result equals the default, not just its orientation.
  EXPECT_EQ(covers::read_jpeg_metadata(flat_jpeg()), covers::JpegMetadata{});
}

TEST(JpegMetadata, AMalformedExifBlockMeansUpright) {
  // A valid block with orientation 6: the cases built from it damage one thing each, so a reader
  // that overlooks the damage returns 6 and fails.
  const std::string good = camera_tiff(6, false);
  struct Case {
    const char* what;
    std::string tiff;
  } cases[] = {
      {"no TIFF header", std::string("XX*\0\x08\0\0\0", 8) + good.substr(8)},
      {"byte order marks mixed", std::string("IM*\0", 4) + good.substr(4)},
      {"cut inside the header", good.substr(0, 6)},
      {"IFD0 past the end", std::string("II*\0\xff\xff\0\0", 8) + good.substr(8)},
      {"IFD0 offset at the very end", std::string("II*\0\x0a\0\0\0\0\0", 10)},
      {"more entries than bytes",
       tiff_with_entry(std::string("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12), 2)},
      {"cut inside the entries", good.substr(0, 20)},
      {"orientation as a LONG",
       tiff_with_entry(std::string("\x12\x01\x04\0\x01\0\0\0\x06\0\0\0", 12))},
      {"two orientation values",
       tiff_with_entry(std::string("\x12\x01\x03\0\x02\0\0\0\x06\0\x06\0", 12))},
      {"orientation 0", camera_tiff(0, false)},
      {"orientation 9", camera_tiff(9, true)},
      {"orientation 0x0600 read in the wrong order", camera_tiff(0x0600, false)},
      {"no orientation tag", tiff_with_entry(std::string("\x0f\x01\x02\0\x01\0\0\0D\0\0\0", 12))},
      {"empty", ""},
  };
  // Each block is read alone and then inside a JPEG, so the segment walk must also turn a bad
  // block into upright. The 0x0600 case is stored as 00 06, which would pass for a valid 6 if II
  // were ignored.
  for (const auto& c : cases) {
    EXPECT_EQ(covers::exif_orientation(c.tiff), covers::UPRIGHT) << c.what;
    const std::string jpeg = with_segment(flat_jpeg(), exif_app1(c.tiff));
    EXPECT_EQ(covers::read_jpeg_metadata(jpeg).orientation, covers::UPRIGHT) << c.what;
  }
}

TEST(JpegMetadata, WalksTheSegmentsBeforeTheFirstScan) {
  const std::string exif6 = exif_app1(camera_tiff(6, true));
  // XMP shares the APP1 marker with Exif, so only the payload tells them apart. The length 9
  // counts its own two bytes plus the seven of the text.
  const std::string xmp = std::string("\xff\xe1\0\x09", 4) + "http:/x";
  const std::string adobe =
      std::string("\xff\xee\0\x0e", 4) + std::string("Adobe\0\x64\0\0\0\0\x02", 12);
  // Broken framing gives default metadata. A length of 1 cannot cover its own two bytes, so the
  // walk must stop there, although a whole Exif block with orientation 6 follows.
  struct Case {
    const char* what;
    std::string jpeg;
    covers::JpegMetadata expected;
  } cases[] = {
      {"an XMP block before the Exif one", with_segment(flat_jpeg(), xmp + exif6), {6, false}},
      {"only the first Exif block counts",
       with_segment(flat_jpeg(), exif_app1(camera_tiff(3, false)) + exif6),
       {3, false}},
      {"fill bytes before a marker", with_segment(flat_jpeg(), "\xff\xff" + exif6), {6, false}},
      {"Adobe's APP14", with_segment(flat_jpeg(), adobe), {1, true}},
      {"a segment longer than the file", std::string("\xff\xd8\xff\xe1\xff\xff", 6) + "Exif", {}},
      {"a length below two", std::string("\xff\xd8\xff\xe1\0\x01", 6) + exif6, {}},
      {"cut after the marker", std::string("\xff\xd8\xff\xe1", 4), {}},
      {"not a JPEG", exif6, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(covers::read_jpeg_metadata(c.jpeg), c.expected) << c.what;
  // An Exif block after the first scan is part of the image data.
  const std::string jpeg = flat_jpeg();
  const auto scan = jpeg.find("\xff\xda");
  ASSERT_NE(scan, std::string::npos);
  // A three-component scan header takes 14 bytes with its marker, so a cut 20 bytes in puts the
  // block among the coded data.
  const std::string late =
      jpeg.substr(0, scan) + jpeg.substr(scan, 20) + exif6 + jpeg.substr(scan + 20);
  EXPECT_EQ(covers::read_jpeg_metadata(late).orientation, covers::UPRIGHT);
}

}  // namespace
