/*
 * Works on a folder through a held descriptor, so renaming the folder or swapping its path for a
 * link does not redirect later calls. Making and opening subfolders share one walk that descends a
 * level at a time, each name resolved against the descriptor of the level above.
 */
#include "platform/anchored_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Why opening `name` in `parent` as a folder failed.
FolderFailure failure_of(int parent, const char* name, int error) {
  // Linux may report ENOTDIR rather than ELOOP for a link opened with O_DIRECTORY and O_NOFOLLOW,
  // so that case is settled by looking at the entry itself.
  if (error == ELOOP) return FolderFailure::linked;
  struct stat info {};
  if (error == ENOTDIR && ::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode)) {
    return FolderFailure::linked;
  }
  return FolderFailure::failed;
}

}  // namespace

std::expected<AnchoredFolder, FolderFailure> AnchoredFolder::open(
    const std::filesystem::path& path) {
  // O_NOFOLLOW guards only the last name; links earlier in `path` are still followed.
  const int fd = ::open(path.c_str(), FOLDER_FLAGS);
  if (fd < 0) return std::unexpected(failure_of(AT_FDCWD, path.c_str(), errno));
  return AnchoredFolder(UniqueFd(fd));
}

std::expected<AnchoredFolder, FolderFailure> AnchoredFolder::walk(std::string_view relative,
                                                                  std::vector<std::string>* made,
                                                                  bool make) const {
  // A separate descriptor for the same folder, so the result has its own lifetime; an empty
  // `relative` returns just this.
  UniqueFd current(::openat(fd_.get(), ".", FOLDER_FLAGS));
  if (!current) return std::unexpected(FolderFailure::failed);
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string name(relative.substr(start, end - start));
    int next = ::openat(current.get(), name.c_str(), FOLDER_FLAGS);
    if (next < 0 && errno == ENOENT && make) {
      if (::mkdirat(current.get(), name.c_str(), 0755) == 0) {
        // For "a/b" with both missing, the list gets "a", then "a/b": undoing must go backwards.
        // Entries stay listed if a later level fails.
        if (made) made->emplace_back(relative.substr(0, end));
      } else if (errno != EEXIST) {
        // EEXIST means someone else made the name meanwhile; the open below decides whether it is
        // usable, and it is not listed as made.
        return std::unexpected(FolderFailure::failed);
      }
      next = ::openat(current.get(), name.c_str(), FOLDER_FLAGS);
    }
    if (next < 0) return std::unexpected(failure_of(current.get(), name.c_str(), errno));
    current = UniqueFd(next);
    start = end + 1;
  }
  return AnchoredFolder(std::move(current));
}

std::expected<AnchoredFolder, FolderFailure> AnchoredFolder::make_folders(
    std::string_view relative, std::vector<std::string>* made) const {
  return walk(relative, made, true);
}

std::expected<AnchoredFolder, FolderFailure> AnchoredFolder::open_folders(
    std::string_view relative) const {
  return walk(relative, nullptr, false);
}

std::expected<UniqueFd, int> AnchoredFolder::create_file(std::string_view name) const {
  const std::string text(name);
  // O_EXCL makes an existing name, even a dangling link, fail with EEXIST.
  const int fd =
      ::openat(fd_.get(), text.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(errno);
  return UniqueFd(fd);
}

bool AnchoredFolder::remove(std::string_view name, bool folder) const {
  const std::string text(name);
  return ::unlinkat(fd_.get(), text.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

bool AnchoredFolder::sync() const {
  // Flushes the folder's entries, not the contents of its files.
  return ::fsync(fd_.get()) == 0;
}

bool AnchoredFolder::sync_file_system() const {
  return ::syncfs(fd_.get()) == 0;
}

}  // namespace platform
