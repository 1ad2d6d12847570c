/*
 * Owns a file descriptor, with -1 standing for none, and adds loops that finish partial reads and
 * writes.
 */
#include "platform/unique_fd.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    (void)close();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  return std::exchange(fd_, -1);
}

// The holder is emptied first, so a failed close is never repeated on a number that may be in use
// again. Closing an empty holder succeeds.
bool UniqueFd::close() {
  const int fd = release();
  return fd < 0 || ::close(fd) == 0;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing would never finish.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool read_exactly_at(int fd, std::uint64_t offset, void* into, std::size_t length) {
  auto* out = static_cast<char*>(into);
  while (length > 0) {
    const ssize_t got = ::pread(fd, out, length, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    // The file ending before length bytes is a failure; into may be partly filled by then.
    if (got <= 0) return false;
    out += got;
    offset += std::uint64_t(got);
    length -= std::size_t(got);
  }
  return true;
}

}  // namespace platform
