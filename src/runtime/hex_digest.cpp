/*
 * Checks the form of a SHA-256 hex digest and compares digests without regard to ASCII case,
 * whatever the locale.
 */
#include "runtime/hex_digest.hpp"

namespace runtime {
namespace {

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_sha256_hex(std::string_view text) {
  if (text.size() != SHA256_HEX_LENGTH) return false;
  for (const char c : text)
    if (!is_hex_digit(c)) return false;
  return true;
}

// Compares text only: neither side is checked to be hex, and two empty strings count as the same.
bool same_digest(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

}  // namespace runtime
