#pragma once
// Small byte-level helpers shared by the reader, the writer and locate().
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Plain bytes: printable ASCII other than the quotation mark and the
// backslash, the bytes a text is mostly made of, which the writer copies and
// the reader takes as they are.
constexpr bool plain_byte(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Eight bytes looked at as one word, the first in its lowest byte.
static_assert(std::endian::native == std::endian::little);
inline constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ull;
inline constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;

// The eight bytes of `x` flagged by their high bit: the zero ones, and
// the ones that are not plain. Bytes above the lowest flagged one may be
// flagged wrongly, the lowest never is: it is the first such byte.
constexpr std::uint64_t zero_bytes(std::uint64_t x) {
  return (x - EVERY_BYTE) & ~x & HIGH_BITS;
}
constexpr std::uint64_t special_bytes(std::uint64_t x) {
  const std::uint64_t below_space = (x - 0x20 * EVERY_BYTE) & ~x & HIGH_BITS;
  return (x & HIGH_BITS) | below_space | zero_bytes(x ^ ('"' * EVERY_BYTE)) |
         zero_bytes(x ^ ('\\' * EVERY_BYTE));
}

// The place of the lowest byte flagged in `found` among its eight.
constexpr std::size_t first_flagged(std::uint64_t found) {
  return static_cast<std::size_t>(std::countr_zero(found)) / 8;
}

// The eight bytes at `p` as one word.
inline std::uint64_t eight_bytes(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// Where the run of plain bytes from `from` on ends in `s` (its size when it
// runs to the end), looked at eight bytes at a time.
inline std::size_t end_of_plain_run(std::string_view s, std::size_t from) {
  const char* data = s.data();
  const std::size_t size = s.size();
  std::size_t i = from;
  for (; i + 8 <= size; i += 8)
    if (const std::uint64_t found = special_bytes(eight_bytes(data + i)))
      return i + first_flagged(found);
  while (i < size && plain_byte(static_cast<unsigned char>(data[i]))) ++i;
  return i;
}

// Where the whitespace (space, tab, line feed, carriage return) from `from`
// on ends in `s`: its size when it runs to the end.
// Pretty text indents with long runs of spaces: those go eight at a time.
inline std::size_t end_of_whitespace(std::string_view s, std::size_t from) {
  constexpr std::uint64_t EIGHT_SPACES = ' ' * EVERY_BYTE;
  const char* data = s.data();
  const std::size_t size = s.size();
  std::size_t i = from;
  // Most calls find nothing to skip, or the one space after a colon.
  if (i < size && static_cast<unsigned char>(data[i]) > ' ') return i;
  if (i + 1 < size && data[i] == ' ' && static_cast<unsigned char>(data[i + 1]) > ' ')
    return i + 1;
  for (;;) {
    for (; i + 8 <= size; i += 8)
      if (const std::uint64_t other = eight_bytes(data + i) ^ EIGHT_SPACES) {
        i += first_flagged(other);  // the lowest byte that is not a space
        break;
      }
    while (i < size && data[i] == ' ') ++i;
    if (i == size) return i;
    const char c = data[i];
    if (c != '\n' && c != '\t' && c != '\r') return i;
    ++i;
  }
}

// Line and column (both from 1; columns count characters, not bytes) of the
// byte at `offset`; an offset at the end names the place after the last
// character.
TextPosition position_of_offset(std::string_view text, std::size_t offset);

}  // namespace json
