#pragma once
// A folder held open, under which files and folders are made and removed
// by name, one component at a time, never following a link. A link put in
// place of a folder after a path was checked therefore cannot redirect a
// write or a removal out of the tree.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.hpp"

namespace platform {

enum class FolderFailure {
  linked,  // a link stands where a folder should be
  failed,  // anything else: a file in the way, no permission, no space
};

class AnchoredFolder {
 public:
  // Opens an existing folder; the last component must not be a link.
  static std::expected<AnchoredFolder, FolderFailure> open(const std::filesystem::path& path);

  // The folder at the "/"-separated relative path below this one (itself
  // for ""), making each missing folder on the way. Each folder made is
  // appended to `made` as its path relative to this folder.
  std::expected<AnchoredFolder, FolderFailure> make_folders(
      std::string_view relative, std::vector<std::string>* made = nullptr) const;

  // The existing folder at the relative path below this one.
  std::expected<AnchoredFolder, FolderFailure> open_folders(std::string_view relative) const;

  // A new file for reading and writing; fails (errno) when anything exists
  // at the name, a link included.
  std::expected<UniqueFd, int> create_file(std::string_view name) const;

  // Removes the file, or the empty folder, of that name. A link at the name
  // is removed as a link, never followed.
  bool remove(std::string_view name, bool folder) const;

  // Flushes the folder's own entries to the disk.
  bool sync() const;

  // Flushes every file and folder entry on this folder's file system in one
  // go (syncfs): the writeback, one journal commit and one cache flush,
  // where an fsync per file pays a commit and a flush each. It also fails
  // on a writeback error of any file there since this folder was opened,
  // so a folder opened before the writes vouches for all of them.
  bool sync_file_system() const;

  int fd() const { return fd_.get(); }

 private:
  explicit AnchoredFolder(UniqueFd fd) : fd_(std::move(fd)) {}
  std::expected<AnchoredFolder, FolderFailure> walk(std::string_view relative,
                                                    std::vector<std::string>* made,
                                                    bool make) const;
  UniqueFd fd_;
};

}  // namespace platform
