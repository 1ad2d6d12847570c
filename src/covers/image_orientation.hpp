#pragma once
// Turning stored pixels upright by an EXIF orientation (1–8): a mirror, a
// half turn, a quarter turn or a flip across a diagonal.
#include <cstdint>

#include "covers/cover_image.hpp"

namespace covers {

// Whether the orientation swaps width and height (5–8).
bool swaps_sides(std::uint8_t orientation);

// The picture as it is meant to be seen; an orientation outside 1–8 is taken
// as 1.
Image turned_upright(const Image& stored, std::uint8_t orientation);

}  // namespace covers
