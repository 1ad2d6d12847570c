/*
 * Checks the form of SHA-256 text, and compares digests through matches_name_ignore_case.
 */
#include "text/hex_digest.hpp"

#include "text/ascii_case.hpp"

namespace text {
namespace {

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

// The form is not checked here: two empty texts compare equal.
bool same_digest(std::string_view a, std::string_view b) {
  return matches_name_ignore_case(a, b);
}

}  // namespace text
