/*
 * Recognises PNG, JPEG and WebP by signature and reads their dimensions through libpng, TurboJPEG
 * and libwebp. A caller gets a format from image_format and passes it with the same bytes to
 * read_image_size, which picks one helper per format. Each helper turns its library's failure into
 * a failed Result.
 */
#include "text/image_header.hpp"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <memory>

namespace text {
namespace {

bool starts_with(std::string_view bytes, std::string_view prefix) {
  // substr clamps to the available bytes, so input shorter than the prefix compares unequal
  // instead of being read past its end.
  return bytes.substr(0, prefix.size()) == prefix;
}

Result<ImageSize> png_size(std::string_view bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    return fail("Unreadable PNG header.");
  // Copied out before png_image_free, which ends a read that never goes on to the pixels.
  const ImageSize size{png.width, png.height};
  png_image_free(&png);
  return size;
}

Result<ImageSize> jpeg_size(std::string_view bytes) {
  // The deleter destroys the handle on each return below.
  std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
  if (!tj) return fail("JPEG reader unavailable.");
  int width = 0, height = 0, subsamp = 0, colourspace = 0;
  if (tjDecompressHeader3(tj.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size(), &width, &height, &subsamp, &colourspace) != 0 ||
      width <= 0 || height <= 0)  // a stream cut before its frame header "reads" as 0 × 0
    return fail("Unreadable JPEG header.");
  return ImageSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

Result<ImageSize> webp_size(std::string_view bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      &features) != VP8_STATUS_OK ||
      features.width < 0 || features.height < 0)
    return fail("Unreadable WebP header.");
  return ImageSize{static_cast<std::uint32_t>(features.width),
                   static_cast<std::uint32_t>(features.height)};
}

}  // namespace

std::optional<ImageFormat> image_format(std::string_view bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return ImageFormat::png;
  if (starts_with(bytes, "\xff\xd8\xff")) return ImageFormat::jpeg;
  // Bytes 4 to 7 hold the RIFF size and are skipped. The length test comes first because substr(8,
  // 4) throws on input shorter than 8 bytes.
  if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
    return ImageFormat::webp;
  return std::nullopt;
}

std::string_view media_subtype(ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return "png";
    case ImageFormat::jpeg: return "jpeg";
    case ImageFormat::webp: return "webp";
  }
  return "";
}

Result<ImageSize> read_image_size(ImageFormat format, std::string_view bytes) {
  switch (format) {
    case ImageFormat::png: return png_size(bytes);
    case ImageFormat::jpeg: return jpeg_size(bytes);
    case ImageFormat::webp: return webp_size(bytes);
  }
  return fail("Unknown image format.");
}

}  // namespace text
