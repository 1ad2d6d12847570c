/*
 * Clears folder trees from the bottom up through open descriptors. names_in_folder lists one
 * level, empty_folder recurses on it and reports whether anything stayed, and remove_if_emptied
 * runs that walk with nothing listed before it removes the root through its parent.
 */
#include "installation/folder_emptying.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/anchored_folder.hpp"
#include "platform/unique_fd.hpp"

namespace installation {

std::optional<std::vector<std::string>> names_in_folder(int fd) {
  // closedir closes the descriptor it was given, so the duplicate keeps `fd` open for the caller.
  const int listing = ::dup(fd);
  if (listing < 0) return std::nullopt;
  DIR* folder = ::fdopendir(listing);
  if (!folder) {
    ::close(listing);
    return std::nullopt;
  }
  // The duplicate shares its offset with `fd`, which an earlier listing
  // may have left at the end.
  ::rewinddir(folder);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(folder);
  return names;
}

bool empty_folder(int fd, const std::string& prefix, const std::set<std::string>& listed) {
  const auto names = names_in_folder(fd);
  if (!names) return false;
  bool empty = true;
  for (const auto& name : *names) {
    // Listed paths count from where the walk began: "b.dat" under prefix "data/maps" is looked up
    // as "data/maps/b.dat".
    const std::string path = prefix.empty() ? name : prefix + "/" + name;
    struct stat info {};
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      empty = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      const platform::UniqueFd child(
          ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (child && empty_folder(child.get(), path, listed) &&
          ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0) {
        continue;
      }
    } else if (S_ISREG(info.st_mode) && listed.contains(path) &&
               ::unlinkat(fd, name.c_str(), 0) == 0) {
      continue;
    }
    // Reached by whatever stays; the loop still goes on to clear the other entries.
    empty = false;
  }
  return empty;
}

bool remove_if_emptied(const std::filesystem::path& root) {
  // A trailing slash leaves no file name: "games/abc/" becomes "games/abc", so the parent and name
  // below come out right.
  const std::filesystem::path path = root.has_filename() ? root : root.parent_path();
  const auto folder = platform::AnchoredFolder::open(path);
  if (!folder || !empty_folder(folder->fd(), "", {})) return false;
  const auto parent = platform::AnchoredFolder::open(path.parent_path());
  return parent && parent->remove(path.filename().string(), true);
}

}  // namespace installation
