#pragma once
// Small byte-level helpers shared by the reader, the writer and locate().
#include <cstddef>
#include <string_view>

#include "json/reader.hpp"

namespace json {

// The length of the well-formed UTF-8 sequence that starts at `i` (1 to 4),
// or 0 when the bytes there are not one: overlong forms, surrogates and
// values above U+10FFFF are refused.
inline std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(s[k]); };
  const unsigned c = at(i);
  if (c < 0x80) return 1;
  const std::size_t left = s.size() - i;
  const auto cont = [&](std::size_t k) { return (at(i + k) & 0xC0u) == 0x80u; };
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    const unsigned c1 = at(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
    if (c == 0xED && c1 > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    const unsigned c1 = at(i + 1);
    if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
    if (c == 0xF4 && c1 > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// Line and column (both from 1; columns count characters, not bytes) of the
// byte at `offset`; an offset at the end names the place after the last
// character.
TextPosition position_of_offset(std::string_view text, std::size_t offset);

}  // namespace json
