/*
 * Walks the marker segments of a JPEG to find its orientation and Adobe's marker without decoding
 * a pixel. read_jpeg_metadata steps along by the segment lengths and hands the Exif block to
 * exif_orientation, which settles the byte order and has orientation_in_ifd0 search the first
 * directory through a TiffReader. A malformed Exif block ends only that search, while a malformed
 * segment ends the walk and keeps what was found so far.
 */
#include "covers/jpeg_metadata.hpp"

#include <optional>

namespace covers {
namespace {

constexpr std::uint8_t APP1 = 0xE1;
constexpr std::uint8_t APP14 = 0xEE;
constexpr std::uint8_t START_OF_SCAN = 0xDA;
constexpr std::uint8_t END_OF_IMAGE = 0xD9;
constexpr std::uint16_t ORIENTATION_TAG = 0x0112;
constexpr std::uint16_t TIFF_SHORT = 3;
constexpr std::size_t IFD_ENTRY_BYTES = 12;

std::uint8_t byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// Markers that stand alone, without a length: TEM, RST0–RST7, SOI.
bool is_standalone_marker(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Integers of a TIFF structure in its own byte order; nothing past the end.
class TiffReader {
 public:
  TiffReader(std::string_view bytes, bool little_endian)
      : bytes_(bytes), little_endian_(little_endian) {}

  std::optional<std::uint32_t> u16(std::size_t at) const { return read(at, 2); }
  std::optional<std::uint32_t> u32(std::size_t at) const { return read(at, 4); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::optional<std::uint32_t> read(std::size_t at, std::size_t width) const {
    // The first test keeps the unsigned subtraction from wrapping when an offset taken from the
    // file lies past the end.
    if (at > bytes_.size() || bytes_.size() - at < width) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Most significant byte first: for the little-endian bytes 12 01 this reads index 1, then
      // index 0, and gives 0x0112.
      const std::size_t from = little_endian_ ? at + width - 1 - i : at + i;
      value = (value << 8) | byte_at(bytes_, from);
    }
    return value;
  }

  std::string_view bytes_;
  bool little_endian_;
};

std::optional<std::uint8_t> orientation_in_ifd0(const TiffReader& tiff) {
  const auto ifd = tiff.u32(4);
  if (!ifd) return std::nullopt;
  const auto count = tiff.u16(*ifd);
  if (!count) return std::nullopt;
  // The count was read, so entries is at most the size and the subtraction below cannot wrap.
  const std::size_t entries = std::size_t{*ifd} + 2;
  // The whole directory must be there, not only the entries before the tag.
  if ((tiff.size() - entries) / IFD_ENTRY_BYTES < *count) return std::nullopt;
  // Every entry is now known to lie inside the data, which is why the reads below are dereferenced
  // without a test.
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::size_t entry = entries + i * IFD_ENTRY_BYTES;
    if (*tiff.u16(entry) != ORIENTATION_TAG) continue;
    // The first entry with the tag decides; one of another type or count ends the search.
    if (*tiff.u16(entry + 2) != TIFF_SHORT || *tiff.u32(entry + 4) != 1) return std::nullopt;
    const std::uint32_t value = *tiff.u16(entry + 8);  // a SHORT sits in the first two bytes
    if (value < 1 || value > 8) return std::nullopt;
    return static_cast<std::uint8_t>(value);
  }
  return std::nullopt;
}

}  // namespace

std::uint8_t exif_orientation(std::string_view tiff) {
  bool little_endian = false;
  // The length is given because the literal holds a zero byte, where a plain string would end.
  if (tiff.starts_with(std::string_view("II\x2a\0", 4)))
    little_endian = true;
  else if (!tiff.starts_with(std::string_view("MM\0\x2a", 4)))
    return UPRIGHT;
  return orientation_in_ifd0(TiffReader(tiff, little_endian)).value_or(UPRIGHT);
}

JpegMetadata read_jpeg_metadata(std::string_view jpeg) {
  JpegMetadata found;
  bool exif_seen = false;
  if (!jpeg.starts_with("\xff\xd8")) return found;
  std::size_t at = 2;
  while (at + 2 <= jpeg.size() && byte_at(jpeg, at) == 0xFF) {
    const std::uint8_t marker = byte_at(jpeg, at + 1);
    // Only one byte is skipped, since the second 0xFF may itself begin the marker, as in FF FF E1.
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (is_standalone_marker(marker)) {
      at += 2;
      continue;
    }
    if (marker == START_OF_SCAN || marker == END_OF_IMAGE || at + 4 > jpeg.size()) break;
    // Big-endian, and it counts its own two bytes but not the marker's. With at = 2 and a length
    // of 16, the payload is the 14 bytes from 6 on and the next marker is at 20.
    const std::size_t length = (std::size_t{byte_at(jpeg, at + 2)} << 8) | byte_at(jpeg, at + 3);
    if (length < 2 || length > jpeg.size() - at - 2) break;
    const std::string_view segment = jpeg.substr(at + 4, length - 2);
    // APP1 also carries other data, such as XMP, so the prefix is needed to tell.
    if (marker == APP1 && !exif_seen && segment.starts_with(std::string_view("Exif\0\0", 6))) {
      exif_seen = true;
      // Offsets inside the block count from the byte order mark, so the six prefix bytes are cut
      // off.
      found.orientation = exif_orientation(segment.substr(6));
    } else if (marker == APP14 && segment.starts_with("Adobe")) {
      found.adobe = true;
    }
    at += 2 + length;
  }
  return found;
}

}  // namespace covers
