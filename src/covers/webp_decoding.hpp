#pragma once
// WebP pictures for covers: lossy or lossless, still or animated.
#include <string_view>

#include "covers/cover_image.hpp"

namespace covers {

// A still picture gives three channels, or four with alpha. Of an animated
// one the first frame as it is first shown: drawn at its offset on a
// transparent canvas of the animation's size, always four channels.
Result<Image> decode_webp(std::string_view bytes);

}  // namespace covers
