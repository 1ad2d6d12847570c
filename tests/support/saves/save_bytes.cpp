/*
 * Writes integers and text into a byte vector at a given offset, growing it with zeros when the
 * write would pass the end and never shrinking it. The append forms for integers are the same
 * writes aimed at the current end.
 */
#include "support/saves/save_bytes.hpp"

namespace test_support::saves {

void put_le(Bytes& out, std::size_t at, std::uint64_t value, unsigned width) {
  if (out.size() < at + width) out.resize(at + width);
  // The lowest byte goes first and bits above the width are dropped: 0x1234 in two bytes is 34 12.
  // A width can be at most 8.
  for (unsigned i = 0; i < width; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_be(Bytes& out, std::size_t at, std::uint64_t value, unsigned width) {
  if (out.size() < at + width) out.resize(at + width);
  for (unsigned i = 0; i < width; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

void append_le(Bytes& out, std::uint64_t value, unsigned width) {
  put_le(out, out.size(), value, width);
}

void append_be(Bytes& out, std::uint64_t value, unsigned width) {
  put_be(out, out.size(), value, width);
}

void append_text(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

void put_text(Bytes& out, std::size_t at, std::string_view text) {
  if (out.size() < at + text.size()) out.resize(at + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[at + i] = static_cast<std::uint8_t>(text[i]);
}

Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace test_support::saves
