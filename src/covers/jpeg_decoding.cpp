/*
 * Decodes a JPEG with TurboJPEG into grey or RGB samples. decode_jpeg reads the header, picks the
 * sample layout from the colour space and checks the limits before it sizes the buffer and decodes
 * into it. Ink pictures decode into four channels, which cmyk_to_rgb then packs into three. The
 * orientation is only recorded in the image; the pixels stay as stored.
 */
#include "covers/jpeg_decoding.hpp"

#include <turbojpeg.h>

#include <memory>

namespace covers {
namespace {

enum class JpegColours { grey, rgb, ink };

JpegColours colours_of(int colourspace) {
  switch (colourspace) {
    case TJCS_GRAY:
      return JpegColours::grey;
    case TJCS_CMYK:
    case TJCS_YCCK:
      return JpegColours::ink;  // libjpeg turns YCCK into CMYK
    default:
      return JpegColours::rgb;
  }
}

std::uint8_t times(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint8_t>((a * b + 127) / 255);
}

}  // namespace

void cmyk_to_rgb(Image& image, bool adobe_inverted) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  std::uint8_t* data = image.pixels.data();
  // Writing three bytes a pixel never overtakes reading four.
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* ink = data + i * 4;
    // All four are copied out before anything is written, as a pixel's output can overlap its own
    // input: pixel 1 reads bytes 4–7 and writes 3–5.
    std::uint32_t c = ink[0], m = ink[1], y = ink[2], k = ink[3];
    if (!adobe_inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // Now each is the light the ink lets through.
    std::uint8_t* rgb = data + i * 3;
    rgb[0] = times(c, k);
    rgb[1] = times(m, k);
    rgb[2] = times(y, k);
  }
  image.channels = 3;
  image.pixels.resize(pixels * 3);
}

Result<Image> decode_jpeg(std::string_view bytes) {
  std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
  if (!tj) return undecodable();
  int width = 0, height = 0, subsamp = 0, colourspace = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tjDecompressHeader3(tj.get(), data, bytes.size(), &width, &height, &subsamp, &colourspace) !=
      0)
    return undecodable();
  const JpegColours colours = colours_of(colourspace);
  const std::uint32_t channels = colours == JpegColours::grey  ? 1
                                 : colours == JpegColours::ink ? 4
                                                               : 3;
  // For ink, 8192 × 4096 at four bytes a pixel is exactly 134,217,728 bytes and still fits.
  if (!fits_decode_limits(width, height, channels)) return undecodable();
  const JpegMetadata metadata = read_jpeg_metadata(bytes);
  Image image{static_cast<std::uint32_t>(width),
              static_cast<std::uint32_t>(height),
              channels,
              {},
              metadata.orientation};
  image.pixels.resize(std::size_t(width) * height * channels);
  const int format = colours == JpegColours::grey  ? TJPF_GRAY
                     : colours == JpegColours::ink ? TJPF_CMYK
                                                   : TJPF_RGB;
  // The pitch of 0 means rows without padding, as Image requires.
  if (tjDecompress2(tj.get(), data, bytes.size(), image.pixels.data(), width, 0, height, format,
                    TJFLAG_FASTDCT) != 0)
    return undecodable();
  if (colours == JpegColours::ink) cmyk_to_rgb(image, metadata.adobe);
  return image;
}

}  // namespace covers
