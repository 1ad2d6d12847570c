#include "installation/user_file_preservation.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "installation/archive_paths.hpp"
#include "installation/file_copy.hpp"
#include "library/executable_inspection.hpp"
#include "platform/anchored_folder.hpp"
#include "text/ascii_text.hpp"
#include "text/unicode_text.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

using ManifestIndex = std::unordered_map<std::string, const library::OwnedFile*>;

ManifestIndex index_manifest(const std::vector<library::OwnedFile>& files) {
  ManifestIndex index;
  index.reserve(files.size());
  for (const auto& file : files) index.emplace(text::unicode_lower(file.path), &file);
  return index;
}

// The extension after the last full stop, none for "name" and ".name".
bool has_preserved_extension(std::string_view rel) {
  const std::string_view name = rel.substr(rel.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string extension = text::ascii_lowered(name.substr(dot + 1));
  return std::ranges::find(PRESERVED_CONFIG_EXTENSIONS, extension) !=
         PRESERVED_CONFIG_EXTENSIONS.end();
}

enum class Kind { skipped, user_file, changed_configuration };

Kind kind_of(const fs::path& file, const std::string& rel, const ManifestIndex& index) {
  if (rel.starts_with(SYSTEM_FILE_PREFIX)) return Kind::skipped;
  const auto found = index.find(text::unicode_lower(rel));
  if (found == index.end()) return Kind::user_file;
  if (!has_preserved_extension(rel)) return Kind::skipped;
  // A file that cannot be hashed is left behind, not a failure.
  const auto digest = library::hash_file_sha256(file);
  if (!digest || *digest == found->second->sha256) return Kind::skipped;
  return Kind::changed_configuration;
}

// One file to carry over, found by the walk and copied once it is done.
struct CarryPlan {
  fs::path source;
  fs::path target;
  Kind kind;
};

struct Walk {
  const library::InstalledVersion& previous;
  const fs::path& new_root;
  fs::path old_executable_folder;
  fs::path new_executable_folder;
  ManifestIndex index;
  std::uint64_t count = 0;
  std::uint64_t total = 0;
  std::vector<CarryPlan> plan = {};
  std::unordered_map<std::string, std::size_t> planned = {};  // target → its place in the plan
};

Result<fs::path> target_of(const Walk& walk, const fs::path& file, const std::string& rel) {
  if (library::lies_within(file, walk.old_executable_folder)) {
    return resolve_install_path(walk.new_executable_folder,
                                file.lexically_relative(walk.old_executable_folder).string());
  }
  return resolve_install_path(walk.new_root, rel);
}

Status copy_user_file(const Walk& walk, const platform::AnchoredFolder& new_folder,
                      StagingLedger& ledger, const CarryPlan& file) {
  const fs::path relative = file.target.lexically_relative(walk.new_root);
  std::vector<std::string> made;
  auto parent = new_folder.make_folders(relative.parent_path().string(), &made);
  for (const auto& path : made) ledger.note_folder(walk.new_root / path);
  if (!parent) {
    if (parent.error() == platform::FolderFailure::linked) {
      return fail(std::string(LINKED_INSTALL_FOLDER));
    }
    return fail("Could not create the user-data folder.");
  }
  const std::string name = relative.filename().string();
  struct stat info {};
  if (file.kind == Kind::changed_configuration &&
      ::fstatat(parent->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(info.st_mode) && !parent->remove(name, false)) {
    return fail("Could not preserve a changed configuration.");
  }
  const platform::UniqueFd source(::open(file.source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!source) return fail("Could not read a user file.");
  auto copy = parent->create_file(name);
  if (!copy) return fail("Could not preserve a user file.");
  ledger.note_file(file.target);
  const auto copied = copy_file_data(source.get(), copy->get());
  if (!copied) return fail("Could not preserve a user file.");
  return {};
}

// Counts the file against the limits and plans its copy. A target the new
// version holds already keeps the new version's file, unless the file is a
// changed configuration; of two files bound for one target the later wins
// the same way.
Status carry_file(Walk& walk, const fs::path& file, std::uint64_t size) {
  std::string rel = file.lexically_relative(walk.previous.root).string();
  if (rel.empty() || rel == ".") return fail("Invalid previous file path.");
  std::ranges::replace(rel, '\\', '/');
  const Kind kind = kind_of(file, rel, walk.index);
  if (kind == Kind::skipped) return {};
  if (++walk.count > MAX_MIGRATED_USER_FILES) {
    return fail("Too many user files to migrate automatically.");
  }
  if (__builtin_add_overflow(walk.total, size, &walk.total)) return fail("User data is too large.");
  if (walk.total > MAX_MIGRATED_USER_BYTES) {
    return fail("User data exceeds the automatic migration limit.");
  }
  const fs::path target = TRY(target_of(walk, file, rel));
  const auto planned = walk.planned.find(target.string());
  if (kind == Kind::user_file) {
    struct stat info {};
    if (planned != walk.planned.end() || ::stat(target.c_str(), &info) == 0) return {};
  }
  if (planned != walk.planned.end()) {
    walk.plan[planned->second] = {file, target, kind};
    return {};
  }
  walk.planned.emplace(target.string(), walk.plan.size());
  walk.plan.push_back({file, target, kind});
  return {};
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Lists one folder: files are carried over at once, folders are returned to
// be visited after the rest of this listing.
Result<std::vector<fs::path>> visit_folder(Walk& walk, const fs::path& folder) {
  struct stat own {};
  if (::lstat(folder.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
    return fail("Linked user-data folders need manual migration.");
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail("Could not read previous user files.");
  std::unique_ptr<DIR, DirCloser> listing(::fdopendir(fd));
  if (!listing) {
    ::close(fd);
    return fail("Could not read previous user files.");
  }
  std::vector<fs::path> folders;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (!entry) {
      if (errno != 0) return fail("Could not read previous user files.");
      return folders;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(::dirfd(listing.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return fail("Could not read previous user files.");
    }
    if (S_ISLNK(info.st_mode)) return fail("Linked user files need manual migration.");
    const fs::path path = folder / name;
    if (S_ISDIR(info.st_mode)) {
      folders.push_back(path);
    } else if (S_ISREG(info.st_mode)) {
      TRY(carry_file(walk, path, std::uint64_t(info.st_size)));
    }
    // Pipes, sockets and devices are no user data; opening one could block.
  }
}

}  // namespace

Result<std::uint64_t> preserve_user_files(const library::InstalledVersion& previous,
                                          const fs::path& new_root, const fs::path& new_executable,
                                          StagingLedger& ledger) {
  const fs::path old_executable_folder = previous.executable.parent_path();
  if (old_executable_folder.empty()) return fail("Invalid previous executable.");
  const fs::path new_executable_folder = new_executable.parent_path();
  if (new_executable_folder.empty()) return fail("Invalid new executable.");
  struct stat root {};
  if (::lstat(previous.root.c_str(), &root) != 0 && errno == ENOENT) return 0;
  auto new_folder = platform::AnchoredFolder::open(new_root);
  if (!new_folder) return fail("Could not create the user-data folder.");

  Walk walk{previous, new_root, old_executable_folder, new_executable_folder,
            index_manifest(previous.files)};
  std::vector<fs::path> stack{previous.root};
  while (!stack.empty()) {
    const fs::path folder = std::move(stack.back());
    stack.pop_back();
    auto folders = TRY(visit_folder(walk, folder));
    std::ranges::move(folders, std::back_inserter(stack));
  }
  // The journal names every copy before the first is made: one write and one
  // flush for them all, however many there are.
  std::vector<fs::path> targets;
  targets.reserve(walk.plan.size());
  for (const auto& file : walk.plan) targets.push_back(file.target);
  TRY(ledger.expect_files(targets));
  for (const auto& file : walk.plan) TRY(copy_user_file(walk, *new_folder, ledger, file));
  // Opened before the first copy, the new folder's file system flush covers
  // every copy and folder made, and any failed writeback.
  if (!walk.plan.empty() && !new_folder->sync_file_system()) {
    return fail("Could not flush preserved user data.");
  }
  return walk.count;
}

}  // namespace installation
