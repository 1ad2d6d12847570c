/*
 * Hashes the bytes in one OpenSSL call and spells the digest in hex, throwing if that call fails.
 */
#include "runtime/sha256.hpp"

#include <openssl/sha.h>

#include <stdexcept>

namespace runtime {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  if (SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest) == nullptr)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * SHA256_DIGEST_LENGTH);
  for (const unsigned char b : digest) {
    // High nibble first, leading zeros kept: 0x0a gives "0a", so the length is always 64.
    out += digits[b >> 4];
    out += digits[b & 0x0f];
  }
  return out;
}

}  // namespace runtime
