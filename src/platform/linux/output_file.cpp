#include "platform/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace platform {

Result<OutputFile> OutputFile::open(const std::filesystem::path& path, bool append) {
  // Whatever stands at this name may have been planted there. O_NOFOLLOW: a
  // symbolic link must not redirect the bytes; O_NONBLOCK: a FIFO must not
  // make the open wait for a reader. Only a regular file with no other name
  // is then kept or emptied, so a hard link cannot carry the download into,
  // or truncate, a file outside the cache.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
  OutputFile file(::open(path.c_str(), flags, 0644));
  if (file.fd_ < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(file.fd_, &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return fail(std::string("not a lone regular file"));
  if (!append && ::ftruncate(file.fd_, 0) != 0) return fail(std::strerror(errno));
  const int status = ::fcntl(file.fd_, F_GETFL);
  if (status < 0 || ::fcntl(file.fd_, F_SETFL, status & ~O_NONBLOCK) != 0)
    return fail(std::strerror(errno));
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::write(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::sync() {
  return ::fsync(fd_) == 0;
}

}  // namespace platform
