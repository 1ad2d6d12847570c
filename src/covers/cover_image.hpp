#pragma once
// Turning a picture the user chose into a cover thumbnail: decode PNG, JPEG
// or WebP within fixed limits (checked from the header, before any pixel is
// decoded), resize to fit 1280 × 720 by box averaging, turn it upright, encode
// as PNG.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "covers/jpeg_metadata.hpp"
#include "runtime/result.hpp"

namespace covers {

inline constexpr std::uint64_t MAX_COVER_FILE_BYTES = 20'971'520;
inline constexpr std::uint32_t MAX_COVER_DECODE_SIDE = 8'192;
inline constexpr std::uint64_t MAX_COVER_DECODE_BYTES = 134'217'728;
inline constexpr std::uint32_t COVER_BOX_WIDTH = 1'280;
inline constexpr std::uint32_t COVER_BOX_HEIGHT = 720;

inline constexpr std::string_view COVER_DECODE_FAILED =
    "Could not decode this image within the 8192px / 128 MB limit.";
inline constexpr std::string_view COVER_ENCODE_FAILED = "Could not prepare artwork.";

// Interleaved 8-bit samples: 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA)
// channels, rows without padding, alpha not premultiplied. `orientation` is
// the EXIF one (1–8): how the rows as stored are to be turned to be seen.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t orientation = UPRIGHT;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// PNG (of an animated PNG its default image), JPEG (grey, RGB, CMYK or
// YCCK, with its EXIF orientation) or WebP (of an animated one its first
// frame), recognised by their signatures. Sides over 8192 or decoded pixels
// over 128 MiB fail with COVER_DECODE_FAILED before decoding, like damaged
// data.
Result<Image> decode_cover_image(std::string_view bytes);

// What every decoder checks from the header: both sides within 1–8192, and
// the buffer it decodes into, `channels` bytes a pixel, within 128 MiB.
bool fits_decode_limits(std::uint64_t width, std::uint64_t height, std::uint64_t channels);
// The failure every decoder gives: COVER_DECODE_FAILED.
std::unexpected<std::string> undecodable();

// The size that fits `box` with the aspect kept, enlarging small pictures
// too; each side rounded half away from zero and at least 1.
Size fit_within(Size source, Size box = {COVER_BOX_WIDTH, COVER_BOX_HEIGHT});

// Every target pixel is the average of the source pixels that fall on it
// (the nearest one when enlarging). With an alpha channel the colours are
// weighted by alpha, so the colour of hidden pixels never shows at an edge;
// a target left wholly transparent is transparent black. The orientation is
// kept.
Image resample_box(const Image& source, Size target);

// PNG bytes with the image's own channel layout; COVER_ENCODE_FAILED on
// failure.
Result<std::string> encode_png(const Image& image);

// All of the above: the PNG bytes of the cover thumbnail, upright, fitted by
// its upright sides.
Result<std::string> make_cover_thumbnail(std::string_view bytes);

}  // namespace covers
