// SHA-256 of a whole file, streamed so a large executable never sits in
// memory at once.
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "library/executable_inspection.hpp"
#include "library/file_digest.hpp"

namespace library {
namespace {

std::string to_lower_hex(const unsigned char* bytes, unsigned int length) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 15]);
  }
  return text;
}

}  // namespace

Result<std::string> hash_open_file_sha256(int descriptor) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    return fail("The file cannot be hashed.");
  }
  std::vector<unsigned char> chunk(HASH_CHUNK_BYTES);
  while (true) {
    const ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("The file cannot be hashed.");
    }
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), chunk.data(), std::size_t(got)) != 1) {
      return fail("The file cannot be hashed.");
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    return fail("The file cannot be hashed.");
  }
  return to_lower_hex(digest, length);
}

Result<std::string> hash_file_sha256(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return fail("The file cannot be read.");
  auto digest = hash_open_file_sha256(descriptor);
  ::close(descriptor);
  return digest;
}

}  // namespace library
