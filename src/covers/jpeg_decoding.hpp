#pragma once
// JPEG pictures for covers: grey, RGB (YCbCr), and the CMYK and YCCK of print
// work turned into RGB, each with its EXIF orientation.
#include <string_view>

#include "covers/cover_image.hpp"

namespace covers {

// Grey gives one channel, everything else three; the limits count the four
// samples a CMYK picture decodes into.
Result<Image> decode_jpeg(std::string_view bytes);

// Ink to light, in place: four samples a pixel become three. Adobe's files
// store every sample inverted (255 is no ink).
void cmyk_to_rgb(Image& image, bool adobe_inverted);

}  // namespace covers
