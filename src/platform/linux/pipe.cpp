/*
 * Reads a pipe in single blocking steps, retrying when a signal interrupts; a result of 0 for a
 * non-empty buffer means every writer has closed.
 */
#include "platform/pipe.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

Result<std::size_t> PipeReader::read(std::span<char> buffer) {
  if (!fd_) return fail("The pipe is closed.");
  while (true) {
    const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
    if (got >= 0) return std::size_t(got);
    if (errno != EINTR) return fail(std::strerror(errno));
  }
}

}  // namespace platform
