/*
 * Computes SHA-256 with OpenSSL, in one call or piece by piece. In the streaming form ok_ runs
 * from the constructor through update to finish_hex, and once it is false no later call touches
 * the context.
 */
#include "text/sha256.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace text {
namespace {

std::string lower_hex(const unsigned char* bytes, unsigned int length) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: 0x3a gives "3a".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0f];
  }
  return out;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  if (SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest) == nullptr)
    throw std::runtime_error("SHA-256 failed");
  return lower_hex(digest, SHA256_DIGEST_LENGTH);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  ok_ = context_ && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_);
}

bool Sha256::update(std::string_view bytes) {
  ok_ = ok_ && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) == 1;
  return ok_;
}

std::optional<std::string> Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok_ || EVP_DigestFinal_ex(context_, digest, &length) != 1) return std::nullopt;
  // A finalised context must be initialised again before more use, so a second finish_hex gives
  // nothing and a later update returns false.
  ok_ = false;
  return lower_hex(digest, length);
}

}  // namespace text
