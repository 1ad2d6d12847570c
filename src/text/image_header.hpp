#pragma once
// Still-image formats told by their content signatures, and their pixel size
// read from the header alone (no pixel is decoded): PNG (of an animated PNG
// its default image), JPEG and WebP (animated ones too).
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/result.hpp"

namespace text {

enum class ImageFormat { png, jpeg, webp };

// By the first bytes only: 89 50 4E 47 0D 0A 1A 0A, FF D8 FF, "RIFF" ....
// "WEBP". The file name is never consulted.
std::optional<ImageFormat> image_format(std::string_view bytes);

// "png", "jpeg", "webp": the subtype of the image/... media type.
std::string_view media_subtype(ImageFormat format);

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The header's width and height; fails (with a technical text that callers
// replace by their own) when the header is cut short or invalid.
Result<ImageSize> read_image_size(ImageFormat format, std::string_view bytes);

}  // namespace text
