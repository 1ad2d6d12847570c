/*
 * Sweeps the library folder: a name that is no library entry and is a real folder goes to
 * remove_if_emptied, which decides whether it can go.
 */
#include "installation/emptied_game_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "installation/folder_emptying.hpp"
#include "platform/anchored_folder.hpp"

namespace installation {

void remove_emptied_game_folders(const std::filesystem::path& games,
                                 const library::LocalLibrary& library) {
  const auto folder = platform::AnchoredFolder::open(games);
  if (!folder) return;
  const auto names = names_in_folder(folder->fd());
  if (!names) return;
  for (const auto& name : *names) {
    struct stat info {};
    // The look does not follow links, so a link to a folder fails S_ISDIR and is passed over.
    if (library.entries->contains(name) ||
        ::fstatat(folder->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode)) {
      continue;
    }
    (void)remove_if_emptied(games / name);
  }
}

}  // namespace installation
