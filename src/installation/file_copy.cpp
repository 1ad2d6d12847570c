/*
 * Streams one descriptor into another through a 1 MiB buffer, so memory use does not grow with the
 * file, and tells a failed read from a failed write.
 */
#include "installation/file_copy.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/unique_fd.hpp"

namespace installation {

std::expected<std::uint64_t, CopyFailure> copy_file_data(int from, int to) {
  std::vector<char> buffer(1 << 20);
  std::uint64_t copied = 0;
  while (true) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      // A signal interrupted the read before any byte came; it is tried again.
      if (errno == EINTR) continue;
      return std::unexpected(CopyFailure::read);
    }
    if (got == 0) return copied;
    if (!platform::write_all(to, {buffer.data(), std::size_t(got)}))
      return std::unexpected(CopyFailure::write);
    copied += std::uint64_t(got);
  }
}

}  // namespace installation
