// SHA-256 of a whole file, streamed so a large executable never sits in
// memory at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "library/executable_inspection.hpp"
#include "library/file_digest.hpp"
#include "platform/unique_fd.hpp"
#include "text/sha256.hpp"

namespace library {

Result<std::string> hash_open_file_sha256(int descriptor) {
  text::Sha256 digest;
  std::vector<char> chunk(HASH_CHUNK_BYTES);
  while (true) {
    const ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("The file cannot be hashed.");
    }
    if (got == 0) break;
    if (!digest.update(std::string_view(chunk.data(), std::size_t(got)))) {
      return fail("The file cannot be hashed.");
    }
  }
  auto hex = digest.finish_hex();
  if (!hex) return fail("The file cannot be hashed.");
  return std::move(*hex);
}

Result<std::string> hash_file_sha256(const std::filesystem::path& path) {
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return fail("The file cannot be read.");
  // open() succeeds on a folder (and on devices); only a regular file has
  // content to hash.
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return fail("The file cannot be read.");
  return hash_open_file_sha256(file.get());
}

}  // namespace library
