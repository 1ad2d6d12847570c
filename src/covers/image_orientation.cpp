#include "covers/image_orientation.hpp"

#include <algorithm>
#include <array>

namespace covers {
namespace {

// Upright pixel (x, y) comes from stored pixel (sx, sy): with `transpose`,
// (u, v) = (y, x), else (x, y); then sx = u or width - 1 - u by `mirror_x`,
// sy = v or height - 1 - v by `mirror_y`.
struct Turn {
  bool transpose = false;
  bool mirror_x = false;
  bool mirror_y = false;
};

constexpr std::array<Turn, 9> TURNS = {{
    {},                     // (no orientation 0)
    {false, false, false},  // 1: as stored
    {false, true, false},   // 2: mirrored left to right
    {false, true, true},    // 3: half turn
    {false, false, true},   // 4: mirrored top to bottom
    {true, false, false},   // 5: flipped across the top-left diagonal
    {true, false, true},    // 6: a quarter turn clockwise
    {true, true, true},     // 7: flipped across the top-right diagonal
    {true, true, false},    // 8: a quarter turn anticlockwise
}};

Turn turn_of(std::uint8_t orientation) {
  return orientation >= 1 && orientation <= 8 ? TURNS[orientation] : TURNS[1];
}

}  // namespace

bool swaps_sides(std::uint8_t orientation) {
  return turn_of(orientation).transpose;
}

Image turned_upright(const Image& stored, std::uint8_t orientation) {
  const Turn turn = turn_of(orientation);
  const std::uint32_t ch = stored.channels;
  Image out{turn.transpose ? stored.height : stored.width,
            turn.transpose ? stored.width : stored.height,
            ch,
            {}};
  out.pixels.resize(stored.pixels.size());
  std::uint8_t* dst = out.pixels.data();
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x, dst += ch) {
      const std::uint32_t u = turn.transpose ? y : x;
      const std::uint32_t v = turn.transpose ? x : y;
      const std::uint32_t sx = turn.mirror_x ? stored.width - 1 - u : u;
      const std::uint32_t sy = turn.mirror_y ? stored.height - 1 - v : v;
      const std::uint8_t* src = stored.pixels.data() + (std::size_t{sy} * stored.width + sx) * ch;
      std::copy_n(src, ch, dst);
    }
  }
  return out;
}

}  // namespace covers
