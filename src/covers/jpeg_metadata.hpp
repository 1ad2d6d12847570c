#pragma once
// What a JPEG says about its pixels outside the image data, read from the
// marker segments before the first scan: the EXIF orientation (APP1, the TIFF
// structure after "Exif\0\0") and whether Adobe's APP14 marker is there (with
// it, CMYK and YCCK samples are stored inverted: 255 is no ink).
#include <cstdint>
#include <string_view>

namespace covers {

// The EXIF Orientation values: how the stored rows must be turned to show the
// picture upright. 1 is as stored.
inline constexpr std::uint8_t UPRIGHT = 1;

struct JpegMetadata {
  std::uint8_t orientation = UPRIGHT;  // 1–8
  bool adobe = false;
  friend bool operator==(const JpegMetadata&, const JpegMetadata&) = default;
};

// Never fails: a segment that is cut short, an Exif block that does not read
// (either byte order, every offset checked) or an orientation outside 1–8
// count as no orientation; only the first Exif block is consulted.
JpegMetadata read_jpeg_metadata(std::string_view jpeg);

// The Orientation tag (0x0112, one SHORT) of IFD0 of a TIFF structure, "II"
// or "MM"; UPRIGHT when it is missing or anything on the way is malformed.
std::uint8_t exif_orientation(std::string_view tiff);

}  // namespace covers
