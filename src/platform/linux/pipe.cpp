#include "platform/pipe.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

PipeReader::PipeReader(PipeReader&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Result<std::size_t> PipeReader::read(std::span<char> buffer) {
  if (fd_ < 0) return fail("The pipe is closed.");
  while (true) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got >= 0) return std::size_t(got);
    if (errno != EINTR) return fail(std::strerror(errno));
  }
}

void PipeReader::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace platform
