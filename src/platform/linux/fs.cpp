#include "platform/fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/unique_fd.hpp"
#include "runtime/huge_pages.hpp"

namespace platform {
namespace {

EntryInfo info_of(const struct stat& st) {
  EntryInfo info;
  if (S_ISLNK(st.st_mode)) {
    info.kind = EntryKind::link;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = EntryKind::folder;
  } else if (S_ISREG(st.st_mode)) {
    info.kind = EntryKind::file;
    info.shared = st.st_nlink > 1;
  } else {
    info.kind = EntryKind::other;
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  return info;
}

// While a large file is still being made, its written bytes are handed to
// the disk every this many bytes, so the disk works alongside the making and
// the flush at the end has less to wait for. The flush alone still decides
// when the file is on the disk.
constexpr off_t EARLY_WRITEBACK_STEP = 4 << 20;

// Reads until `size` bytes are in or the file ends (retrying interrupted
// reads); the count read, or none when a read fails.
std::optional<std::size_t> read_fully(int fd, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// The folder that holds `path`'s name.
std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool fsync_folder(const std::filesystem::path& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

// Flushes the file to the disk and closes it.
std::expected<void, WriteFailure> sync_and_close(UniqueFd& fd) {
  if (::fsync(fd.get()) != 0) return std::unexpected(WriteFailure::write);
  if (!fd.close()) return std::unexpected(WriteFailure::write);
  return {};
}

// Writes every byte, flushes the file to the disk and closes it.
std::expected<void, WriteFailure> write_all_synced(UniqueFd& fd, std::string_view bytes) {
  if (!write_all(fd.get(), bytes)) return std::unexpected(WriteFailure::write);
  return sync_and_close(fd);
}

class LocalFileSystem final : public FileSystem {
 public:
  Result<EntryInfo> entry_info(const std::filesystem::path& path) const override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return EntryInfo{};
      return fail(std::strerror(errno));
    }
    return info_of(st);
  }

  std::expected<void, WriteFailure> write_file_synced(const std::filesystem::path& path,
                                                      std::string_view bytes) override {
    return write_file_synced_from(path, [&](const ByteSink& sink) { return sink(bytes); });
  }

  std::expected<void, WriteFailure> write_file_synced_from(const std::filesystem::path& path,
                                                           const ByteProducer& produce) override {
    // Whatever stands at this name may have been planted there. O_NOFOLLOW:
    // a symbolic link must not redirect the write; O_NONBLOCK: a FIFO must
    // not make the open wait for a reader (and every Core lock holder with
    // it). Only a regular file with no other name is then truncated and
    // written, so a hard link cannot carry the bytes out of the folder.
    UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    const auto refuse_open = [&]() -> std::expected<void, WriteFailure> {
      // Bytes that cannot be made fail as such even where no file opens.
      if (!produce([](std::string_view) { return true; }))
        return std::unexpected(WriteFailure::produce);
      return std::unexpected(WriteFailure::open);
    };
    if (fd.get() < 0) return refuse_open();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        ::ftruncate(fd.get(), 0) != 0)
      return refuse_open();
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse_open();
    bool write_failed = false;
    off_t written = 0, handed_on = 0;
    const bool made = produce([&](std::string_view piece) {
      write_failed = !write_all(fd.get(), piece);
      if (write_failed) return false;
      written += static_cast<off_t>(piece.size());
      if (written - handed_on >= EARLY_WRITEBACK_STEP) {
        // Only a start; the flush below still reports any failure.
        (void)::sync_file_range(fd.get(), handed_on, written - handed_on, SYNC_FILE_RANGE_WRITE);
        handed_on = written;
      }
      return true;
    });
    if (write_failed) return std::unexpected(WriteFailure::write);
    if (!made) {
      fd.close();
      ::unlink(path.c_str());
      return std::unexpected(WriteFailure::produce);
    }
    return sync_and_close(fd);
  }

  std::expected<void, WriteFailure> write_new_file_synced(const std::filesystem::path& path,
                                                          std::string_view bytes) override {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return std::unexpected(WriteFailure::open);
    return write_all_synced(fd, bytes);
  }

  bool remove_file(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0;
  }

  bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Named before the move: once it has happened nothing may fail or throw,
    // or the caller's memory would stay behind the disk.
    const auto folder = folder_of(to);
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The move has happened whatever the folder flush says.
    (void)fsync_folder(folder);
    return true;
  }

  std::expected<std::string, ReadFailure> read_file(const std::filesystem::path& path,
                                                    std::uint64_t limit) const override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(ReadFailure::unavailable);
    if (!regular_within(st, limit)) return std::unexpected(ReadFailure::refused);
    // O_NOFOLLOW and O_NONBLOCK: the entry may have been swapped for a link
    // or a pipe since the check; fstat below looks at what was opened.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
      if (errno == ELOOP) return std::unexpected(ReadFailure::refused);
      return std::unexpected(ReadFailure::read);
    }
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(ReadFailure::read);
    if (!regular_within(st, limit)) return std::unexpected(ReadFailure::refused);
    // One allocation, one byte past the size fstat gave, filled by one read
    // loop: the spare byte tells a file that grew since from one that did not.
    const auto size = static_cast<std::size_t>(st.st_size);
    std::string out;
    bool failed = false;
    out.resize_and_overwrite(size + 1, [&](char* data, std::size_t room) {
      runtime::ask_for_huge_pages(data, room);
      const auto got = read_fully(fd.get(), data, room);
      failed = !got;
      return got.value_or(0);
    });
    if (failed) return std::unexpected(ReadFailure::read);
    // It grew: read on in steps, refusing it once it passes the limit.
    for (std::size_t asked = size + 1; out.size() == asked;) {
      if (out.size() > limit) return std::unexpected(ReadFailure::refused);
      const std::size_t had = out.size();
      asked = static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, had + 65536));
      out.resize(asked);
      const auto got = read_fully(fd.get(), out.data() + had, asked - had);
      if (!got) return std::unexpected(ReadFailure::read);
      out.resize(had + *got);
    }
    if (out.size() > limit) return std::unexpected(ReadFailure::refused);
    return out;
  }

 private:
  static bool regular_within(const struct stat& st, std::uint64_t limit) {
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= limit;
  }
};

}  // namespace

// ---------------------------------------------------------------- scan calls

namespace {

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISLNK(mode)) return EntryKind::link;
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISREG(mode)) return EntryKind::file;
  return EntryKind::other;
}

struct FolderStream {
  DIR* dir;
  explicit FolderStream(DIR* d) : dir(d) {}
  FolderStream(const FolderStream&) = delete;
  FolderStream& operator=(const FolderStream&) = delete;
  ~FolderStream() {
    if (dir) ::closedir(dir);
  }
};

}  // namespace

Result<FileMetadata> FileSystem::metadata(const std::filesystem::path& path, Links links) const {
  struct stat st {};
  const int rc = links == Links::followed ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) return fail(std::strerror(errno));
  return FileMetadata{kind_of_mode(st.st_mode), static_cast<std::uint64_t>(st.st_size),
                      FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}};
}

bool FileSystem::list_folder(const std::filesystem::path& folder,
                             const std::function<bool(const FolderEntry&)>& visit) const {
  // O_NOFOLLOW: a folder swapped for a link since the caller looked is not listed.
  UniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened) return false;
  FolderStream stream(::fdopendir(opened.get()));
  if (stream.dir == nullptr) return false;
  const int fd = opened.release();  // the stream closes it now
  FolderEntry entry;
  while (const dirent* d = ::readdir(stream.dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    entry.name.assign(name);
    switch (d->d_type) {
      case DT_LNK:
        entry.kind = EntryKind::link;
        break;
      case DT_DIR:
        entry.kind = EntryKind::folder;
        break;
      case DT_REG:
        entry.kind = EntryKind::file;
        break;
      case DT_UNKNOWN: {
        // Some file systems leave the kind out of the listing.
        struct stat st {};
        entry.kind = ::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                         ? kind_of_mode(st.st_mode)
                         : EntryKind::other;
        break;
      }
      default:
        entry.kind = EntryKind::other;
    }
    if (!visit(entry)) break;
  }
  return true;
}

std::expected<std::string, ReadStep> FileSystem::read_at_most(const std::filesystem::path& path,
                                                              std::uint64_t max_bytes) const {
  // O_NONBLOCK: a pipe put at the name since it was looked at does not hang the read.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(ReadStep::open);
  std::string out(static_cast<std::size_t>(max_bytes), '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ReadStep::read);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

Result<std::filesystem::path> FileSystem::canonical(const std::filesystem::path& path) const {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return fail(std::strerror(errno));
  std::filesystem::path out(resolved);
  std::free(resolved);
  return out;
}

std::expected<void, WriteFailure> FileSystem::write_new_file_synced(
    const std::filesystem::path& path, std::string_view bytes) {
  return local_file_system().write_new_file_synced(path, bytes);
}

bool FileSystem::remove_file(const std::filesystem::path& path) {
  return local_file_system().remove_file(path);
}

bool FileSystem::create_folders(const std::filesystem::path& path) {
  // The missing levels, the deepest first; a trailing separator names the
  // folder before it.
  std::vector<std::filesystem::path> missing;
  std::filesystem::path at = path.has_filename() ? path : path.parent_path();
  while (!at.empty()) {
    const auto info = entry_info(at);
    if (!info) return false;
    if (info->kind == EntryKind::folder) break;
    if (info->kind == EntryKind::link) {
      const auto led_to = metadata(at, Links::followed);
      if (led_to && led_to->kind == EntryKind::folder) break;
      return false;
    }
    if (info->kind != EntryKind::missing) return false;
    missing.push_back(at);
    if (at.parent_path() == at) return false;
    at = at.parent_path();
  }
  // From the top down; missing[i] is the deepest level made so far.
  for (std::size_t i = missing.size(); i-- > 0;) {
    if (!create_folder(missing[i])) return false;
    if (!flush_folder(folder_of(missing[i]))) {
      for (std::size_t made = i; made < missing.size(); ++made)
        (void)remove_empty_folder(missing[made]);
      return false;
    }
  }
  return true;
}

bool FileSystem::create_folder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // Made meanwhile by someone else: fine when it is a folder.
  struct stat st {};
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::flush_folder(const std::filesystem::path& folder) {
  return fsync_folder(folder);
}

bool FileSystem::remove_empty_folder(const std::filesystem::path& path) {
  // rmdir never follows a link at the name and refuses a folder with entries.
  return ::rmdir(path.c_str()) == 0;
}

FileSystem& local_file_system() {
  static LocalFileSystem fs;
  return fs;
}

}  // namespace platform
