#include "installation/file_copy.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace downloads {

bool write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, bytes, length);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += wrote;
    length -= std::size_t(wrote);
  }
  return true;
}

std::expected<std::uint64_t, CopyFailure> copy_file_data(int from, int to) {
  std::vector<char> buffer(1 << 20);
  std::uint64_t copied = 0;
  while (true) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(CopyFailure::read);
    }
    if (got == 0) return copied;
    if (!write_all(to, buffer.data(), std::size_t(got))) return std::unexpected(CopyFailure::write);
    copied += std::uint64_t(got);
  }
}

}  // namespace downloads
