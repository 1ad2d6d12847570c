#include "installation/installed_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "installation/archive_paths.hpp"
#include "library/executable_inspection.hpp"
#include "library/file_digest.hpp"
#include "platform/anchored_folder.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

void note_path(std::vector<std::string>& list, std::string_view path) {
  if (list.size() < MAX_REPORTED_PATHS) list.emplace_back(path);
}

bool is_link(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Result<fs::path> canonical_folder(const fs::path& folder, std::string_view failure) {
  std::error_code error;
  auto canonical = fs::canonical(folder, error);  // realpath: every link resolved
  if (error) return fail(std::string(failure));
  return canonical;
}

// The folders of one version, opened below its root one component at a
// time without following links, so a link put in place of a folder after
// the checks cannot redirect a read or a deletion. The folder of the last
// file stays open: manifest files of one folder usually follow each other.
class VersionFolders {
 public:
  explicit VersionFolders(platform::AnchoredFolder root) : root_(std::move(root)) {}

  // None when the folder is absent; a linked folder on the way fails.
  Result<const platform::AnchoredFolder*> open(const std::string& relative) {
    if (relative.empty()) return &root_;
    if (last_ && last_path_ == relative) return &*last_;
    auto opened = root_.open_folders(relative);
    if (!opened) {
      if (opened.error() == platform::FolderFailure::linked) {
        return fail(std::string(LINKED_INSTALL_FOLDER));
      }
      return nullptr;
    }
    last_ = std::move(*opened);
    last_path_ = relative;
    return &*last_;
  }

 private:
  platform::AnchoredFolder root_;
  std::optional<platform::AnchoredFolder> last_;
  std::string last_path_;
};

// One manifest file: hashed through the descriptor it was checked on and
// unlinked from its open folder when it is unchanged.
Status remove_if_unchanged(VersionFolders& folders, const library::OwnedFile& file,
                           RemovalCounts& counts) {
  const auto [parent_path, name] = split_parent(TRY(check_archive_path(file.path)));
  const platform::AnchoredFolder* parent = TRY(folders.open(parent_path));
  if (!parent) return {};
  struct stat info {};
  if (::fstatat(parent->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (S_ISLNK(info.st_mode)) {
    // A dangling link counts as gone, any other stays in place.
    if (::fstatat(parent->fd(), name.c_str(), &info, 0) == 0) ++counts.kept;
    return {};
  }
  const platform::UniqueFd fd(
      ::openat(parent->fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return fail("The file cannot be read.");
  }
  const std::string digest = TRY(library::hash_open_file_sha256(fd.get()));
  if (digest != file.sha256) {
    ++counts.kept;
    return {};
  }
  if (!parent->remove(name, false)) {
    return fail(std::string(ENGINE_FILE_NOT_REMOVED));
  }
  ++counts.removed;
  return {};
}

bool is_executable_record(const library::InstalledVersion& version,
                          const library::OwnedFile& file) {
  return (version.root / file.path.view()).lexically_normal() ==
         version.executable.lexically_normal();
}

}  // namespace

Result<VerificationReport> verify_installed_files(const library::InstalledVersion& version) {
  // A root that cannot be read is no failure: every file is then missing.
  if (is_link(version.root)) return fail("The installation directory is a link.");
  VerificationReport report;
  for (const auto& file : version.files) {
    const fs::path target = TRY(resolve_install_path(version.root, file.path));
    ++report.checked;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      note_path(report.missing, file.path);
      continue;
    }
    if (is_link(target)) {
      note_path(report.changed, file.path);
      continue;
    }
    const std::string digest = TRY(library::hash_file_sha256(target));
    if (digest == file.sha256) {
      ++report.healthy;
    } else {
      note_path(report.changed, file.path);
    }
  }
  return report;
}

Result<std::optional<fs::path>> removable_version_folder(const fs::path& root,
                                                         const fs::path& library_folder) {
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0) return std::optional<fs::path>{};
  const fs::path canonical =
      TRY(canonical_folder(root, "The installation directory is unavailable."));
  const fs::path library =
      TRY(canonical_folder(library_folder, "The managed library is unavailable."));
  if (canonical == library || !library::lies_within(canonical, library) || is_link(root)) {
    return fail("This directory is outside the managed library.");
  }
  return std::optional(canonical);
}

Result<RemovalCounts> remove_engine_files(const library::InstalledVersion& version,
                                          const fs::path& library_folder,
                                          ExecutableRemoval executable) {
  const auto checked = TRY(removable_version_folder(version.root, library_folder));
  if (!checked) return RemovalCounts{};
  const fs::path& root = *checked;
  auto anchored = platform::AnchoredFolder::open(root);
  if (!anchored) return fail("The installation directory is unavailable.");
  VersionFolders folders(std::move(*anchored));
  RemovalCounts counts;
  for (const auto& file : version.files) {
    const bool is_executable = is_executable_record(version, file);
    if (is_executable ? executable == ExecutableRemoval::skip
                      : executable == ExecutableRemoval::only) {
      continue;
    }
    TRY(remove_if_unchanged(folders, file, counts));
  }
  return counts;
}

Status flush_engine_file_removals(const fs::path& library_folder) {
  // One flush of the library's file system covers every version folder
  // below it, however many removals came before.
  const fs::path library = TRY(canonical_folder(library_folder, ENGINE_FILE_NOT_REMOVED));
  const auto folder = platform::AnchoredFolder::open(library);
  if (!folder || !folder->sync_file_system()) return fail(std::string(ENGINE_FILE_NOT_REMOVED));
  return {};
}

const catalogue::ReleaseAsset* find_recorded_asset(
    const std::vector<catalogue::ReleaseAsset>& assets, std::uint64_t asset_id,
    std::string_view url, std::string_view digest) {
  for (const auto& asset : assets) {
    if (asset.id == asset_id && asset.sha256 && *asset.sha256 == digest && asset.url == url) {
      return &asset;
    }
  }
  return nullptr;
}

}  // namespace installation
