#include "platform/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

Result<OutputFile> OutputFile::open(const std::filesystem::path& path, bool append) {
  // Whatever stands at this name may have been planted there. O_NOFOLLOW: a
  // symbolic link must not redirect the bytes; O_NONBLOCK: a FIFO must not
  // make the open wait for a reader. Only a regular file with no other name
  // is then kept or emptied, so a hard link cannot carry the download into,
  // or truncate, a file outside the cache.
  const int flags =
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
  OutputFile file(UniqueFd(::open(path.c_str(), flags, 0644)));
  if (!file.fd_) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(file.fd_.get(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return fail(std::string("not a lone regular file"));
  if (!append && ::ftruncate(file.fd_.get(), 0) != 0) return fail(std::strerror(errno));
  const int status = ::fcntl(file.fd_.get(), F_GETFL);
  if (status < 0 || ::fcntl(file.fd_.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
    return fail(std::strerror(errno));
  return file;
}

bool OutputFile::write(std::string_view bytes) {
  return write_all(fd_.get(), bytes);
}

bool OutputFile::sync() {
  return ::fsync(fd_.get()) == 0;
}

}  // namespace platform
