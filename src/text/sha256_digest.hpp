#pragma once
// text::Sha256Digest: a SHA-256 as a record holds it in memory, its 32
// bytes rather than 64 characters of text. Its text is the system's form,
// 64 lower-case hexadecimal digits. A stored record may hold some other
// text (upper-case digits, a hand edit, nothing at all); that text is kept
// as it stands, so it is written back unchanged and compares as the text it
// is, never equal to a digest the system computed.
#include <array>
#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "text/hex_digest.hpp"
#include "text/shared_text.hpp"

namespace text {

class Sha256Digest {
 public:
  using TextRoom = std::array<char, SHA256_HEX_LENGTH>;

  Sha256Digest() noexcept = default;  // the empty text
  Sha256Digest(std::string_view text);
  Sha256Digest(const std::string& text) : Sha256Digest(std::string_view(text)) {}
  Sha256Digest(const char* text) : Sha256Digest(std::string_view(text)) {}

  // The text, put into `room` unless it is kept as it stands.
  std::string_view text(TextRoom& room) const noexcept;
  std::string text() const;

  friend bool operator==(const Sha256Digest&, const Sha256Digest&) = default;
  template <class Text>
  requires std::convertible_to<const Text&, std::string_view>
  friend bool operator==(const Sha256Digest& digest, const Text& text) noexcept {
    TextRoom room;
    return digest.text(room) == std::string_view(text);
  }

 private:
  // All zero when the text is kept or empty: no SHA-256 is 32 zero bytes
  // as far as anyone knows, and a text of 64 zeros is kept as text.
  std::array<unsigned char, SHA256_HEX_LENGTH / 2> bytes_{};
  SharedText kept_;
};

std::ostream& operator<<(std::ostream& out, const Sha256Digest& digest);

}  // namespace text
