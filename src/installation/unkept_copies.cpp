#include "installation/unkept_copies.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "installation/archive_paths.hpp"
#include "installation/copy_bounds.hpp"
#include "installation/folder_emptying.hpp"
#include "installation/installed_files.hpp"
#include "library/executable_inspection.hpp"
#include "library/file_digest.hpp"
#include "platform/anchored_folder.hpp"
#include "platform/unique_fd.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

// The digest of the regular file `name` in `folder`, reached without
// following a link; none when there is no such file to read.
std::optional<std::string> digest_in(const platform::AnchoredFolder& folder,
                                     const std::string& name) {
  const platform::UniqueFd fd(
      ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  auto digest = library::hash_open_file_sha256(fd.get());
  if (!digest) return std::nullopt;
  return std::move(*digest);
}

// The same for the file at `relative` below `root`.
std::optional<std::string> digest_at(const platform::AnchoredFolder& root,
                                     const std::string& relative) {
  const auto [parent_path, name] = split_parent(relative);
  const auto parent = root.open_folders(parent_path);
  if (!parent) return std::nullopt;
  return digest_in(*parent, name);
}

// Every entry below the open folder `fd` that is not a folder (files,
// links, anything else), by its path relative to where the walk began, links
// never followed. A folder that cannot be read is named itself, so what it
// holds is still accounted for.
void list_entries(int fd, const std::string& prefix, std::vector<std::string>& out) {
  const auto names = names_in_folder(fd);
  if (!names) {
    out.push_back(prefix);
    return;
  }
  for (const auto& name : *names) {
    const std::string path = prefix.empty() ? name : prefix + "/" + name;
    struct stat info {};
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
      const platform::UniqueFd child(
          ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (child) {
        list_entries(child.get(), path, out);
        continue;
      }
    }
    out.push_back(path);
  }
}

// The copy's folder, opened when it lies strictly inside the library and is
// no link; none when it must not be touched (or is gone).
std::optional<platform::AnchoredFolder> open_copy(const fs::path& root, const fs::path& games) {
  std::error_code error;
  const fs::path library = fs::canonical(games, error);
  if (error) return std::nullopt;
  struct stat info {};
  if (::lstat(root.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return std::nullopt;
  const fs::path canonical = fs::canonical(root, error);
  if (error || canonical == library || !library::lies_within(canonical, library)) {
    return std::nullopt;
  }
  auto folder = platform::AnchoredFolder::open(canonical);
  if (!folder) return std::nullopt;
  return std::move(*folder);
}

// Each file of the copy that the version its files were carried into holds
// at the same place with the very same bytes. A repair installs the very
// package again, so a carried file keeps its path; a file changed on either
// side since, or one the repair did not carry, stays. The launcher's own
// files stay with the copy that wrote them.
void remove_duplicates(const platform::AnchoredFolder& copy, const fs::path& carried_to) {
  const auto carried = platform::AnchoredFolder::open(carried_to);
  if (!carried) return;
  std::vector<std::string> entries;
  list_entries(copy.fd(), "", entries);
  for (const auto& relative : entries) {
    if (relative.starts_with(SYSTEM_FILE_PREFIX)) continue;
    const auto [parent_path, name] = split_parent(relative);
    const auto parent = copy.open_folders(parent_path);
    if (!parent) continue;
    const auto original = digest_in(*parent, name);
    if (original && digest_at(*carried, relative) == original) parent->remove(name, false);
  }
}

// The copy's engine files, its duplicates and the folders left empty, the
// copy's own among them. Nothing is flushed yet. False when the copy must
// not be touched.
bool remove_files_of(const library::UnkeptCopy& copy, const fs::path& games) {
  const auto folder = open_copy(copy.root, games);
  if (!folder) return false;
  library::InstalledVersion engine;
  engine.root = copy.root;
  engine.files = copy.files;
  // A file that cannot be taken away (a folder in its place, say) stops the
  // engine files' removal; what is left is listed as kept all the same.
  (void)remove_engine_files(engine, games);
  if (copy.carried_to) remove_duplicates(*folder, *copy.carried_to);
  std::error_code error;
  const fs::path canonical = fs::canonical(copy.root, error);
  if (!error) (void)remove_if_emptied(canonical);
  return true;
}

bool is_gone(const fs::path& root) {
  struct stat info {};
  return ::lstat(root.c_str(), &info) != 0 && errno == ENOENT;
}

// The copy as it stands once its removals are on the disk: none when its
// folder is gone, else the files it holds, its manifest's by their record
// and the others counted.
std::optional<library::UnkeptCopy> what_is_left(const library::UnkeptCopy& copy,
                                                const fs::path& games) {
  if (is_gone(copy.root)) return std::nullopt;
  library::UnkeptCopy left = copy;
  left.removing = false;
  const auto folder = open_copy(copy.root, games);
  if (!folder) return left;  // never touched: named as it was
  left.files.clear();
  left.kept.clear();
  left.kept_count = 0;
  std::unordered_map<std::string_view, const library::OwnedFile*> manifest;
  manifest.reserve(copy.files.size());
  for (const auto& file : copy.files) manifest.emplace(file.path.view(), &file);
  std::vector<std::string> entries;
  list_entries(folder->fd(), "", entries);
  for (const auto& relative : entries) {
    if (const auto found = manifest.find(relative); found != manifest.end()) {
      left.files.push_back(*found->second);
    } else {
      ++left.kept_count;
    }
  }
  return left;
}

}  // namespace

CopiesBeingRemoved copies_being_removed(const library::ManagedInstallation& managed,
                                        const fs::path& game_folder) {
  CopiesBeingRemoved copies;
  for (const auto& copy : managed.unkept) {
    if (!copy.removing) continue;
    if (const auto fault = removal_fault(managed, copy, game_folder)) {
      copies.set_aside.push_back(set_aside_text(copy, *fault));
    } else {
      copies.taken.push_back(copy);
    }
  }
  return copies;
}

std::vector<library::SettledCopy> take_away_copies(const std::vector<library::UnkeptCopy>& copies,
                                                   const fs::path& games) {
  std::vector<library::SettledCopy> settled;
  if (copies.empty()) return settled;
  for (const auto& copy : copies) (void)remove_files_of(copy, games);
  // One flush of the library's file system puts every removal on the disk
  // before any record says the files are gone.
  if (!flush_engine_file_removals(games)) {
    for (const auto& copy : copies) settled.push_back({copy.root, copy});
    return settled;
  }
  for (const auto& copy : copies) settled.push_back({copy.root, what_is_left(copy, games)});
  return settled;
}

void recheck_settled_copies(runtime::Core& core) {
  const fs::path games = core.data_folder / "games";
  std::vector<std::pair<std::string, std::vector<library::UnkeptCopy>>> work;
  for (const auto& [game_id, entry] : *core.library.entries) {
    if (!entry.managed) continue;
    std::vector<library::UnkeptCopy> copies;
    for (const auto& copy : entry.managed->unkept) {
      if (!copy.removing && !copy_folder_fault(*entry.managed, copy.root, games / game_id)) {
        copies.push_back(copy);
      }
    }
    if (!copies.empty()) work.emplace_back(game_id, std::move(copies));
  }
  for (const auto& [game_id, copies] : work) {
    bool emptied = false;
    for (const auto& copy : copies) {
      if (open_copy(copy.root, games)) emptied = remove_if_emptied(copy.root) || emptied;
    }
    // A folder taken away stays named until that is on the disk.
    if (emptied && !flush_engine_file_removals(games)) continue;
    std::vector<library::SettledCopy> settled;
    for (const auto& copy : copies) settled.push_back({copy.root, what_is_left(copy, games)});
    if (auto saved = library::settle_unkept_copies(core.library, game_id, settled); !saved) {
      core.warning = saved.error();
    }
  }
}

}  // namespace installation
