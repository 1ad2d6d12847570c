/*
 * Packs a 64-digit lower-case text into bytes_ and keeps other text in kept_. The constructor
 * fills at most one of the two, and text() tells them apart by whether bytes_ is all zero.
 */
#include "text/sha256_digest.hpp"

#include <algorithm>
#include <ostream>

namespace text {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

int lower_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Sha256Digest::Sha256Digest(std::string_view text) {
  if (text.size() == SHA256_HEX_LENGTH) {
    decltype(bytes_) bytes{};
    bool digits = true;
    for (std::size_t i = 0; digits && i < bytes.size(); ++i) {
      const int high = lower_hex_value(text[2 * i]), low = lower_hex_value(text[2 * i + 1]);
      digits = high >= 0 && low >= 0;
      // "3a" gives 3 << 4 | 10 = 0x3a. A bad digit gives a meaningless byte, but `digits` then
      // keeps the array from being stored.
      bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    if (digits && std::ranges::any_of(bytes, [](unsigned char b) { return b != 0; })) {
      bytes_ = bytes;
      return;
    }
  }
  kept_ = SharedText(text);
}

std::string_view Sha256Digest::text(TextRoom& room) const noexcept {
  // This view points into the digest, the one below into `room`; it must not outlive its source.
  if (std::ranges::all_of(bytes_, [](unsigned char b) { return b == 0; })) return kept_.view();
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    room[2 * i] = HEX_DIGITS[bytes_[i] >> 4];
    room[2 * i + 1] = HEX_DIGITS[bytes_[i] & 15];
  }
  return std::string_view(room.data(), room.size());
}

std::string Sha256Digest::text() const {
  TextRoom room;
  return std::string(text(room));
}

std::ostream& operator<<(std::ostream& out, const Sha256Digest& digest) {
  return out << digest.text();
}

}  // namespace text
