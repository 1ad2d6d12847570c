#include "installation/installed_files.hpp"

#include <sys/stat.h>

#include "installation/archive_paths.hpp"
#include "library/executable_inspection.hpp"
#include "platform/anchored_folder.hpp"

namespace downloads {
namespace {

namespace fs = std::filesystem;

void note_path(std::vector<std::string>& list, const std::string& path) {
  if (list.size() < MAX_REPORTED_PATHS) list.push_back(path);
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

// Deletes through folders opened without following links, so a link put in
// place of a folder after the checks cannot redirect the deletion.
bool remove_file_below(const fs::path& root, const fs::path& target) {
  auto anchored = platform::AnchoredFolder::open(root);
  if (!anchored) return false;
  const fs::path relative = target.lexically_relative(root);
  auto parent = anchored->open_folders(relative.parent_path().string());
  return parent && parent->remove(relative.filename().string(), false);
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

Result<RemovalCounts> remove_engine_files(const library::InstalledVersion& version,
                                          const fs::path& library_folder) {
  struct stat info {};
  if (::stat(version.root.c_str(), &info) != 0) return RemovalCounts{};
  const fs::path root =
      TRY(canonical_folder(version.root, "The installation directory is unavailable."));
  const fs::path library =
      TRY(canonical_folder(library_folder, "The managed library is unavailable."));
  if (root == library || !library::lies_within(root, library) || is_link(version.root)) {
    return fail("This directory is outside the managed library.");
  }
  RemovalCounts counts;
  for (const auto& file : version.files) {
    const fs::path target = TRY(resolve_install_path(root, file.path));
    if (::stat(target.c_str(), &info) != 0) continue;
    if (is_link(target)) {
      ++counts.kept;
      continue;
    }
    const std::string digest = TRY(library::hash_file_sha256(target));
    if (digest != file.sha256) {
      ++counts.kept;
      continue;
    }
    if (!remove_file_below(root, target)) {
      return fail("Could not remove an engine file. Close the game and try again.");
    }
    ++counts.removed;
  }
  return counts;
}

const releases::ReleaseAsset* find_recorded_asset(const std::vector<releases::ReleaseAsset>& assets,
                                                  std::uint64_t asset_id, std::string_view url,
                                                  std::string_view digest) {
  for (const auto& asset : assets) {
    if (asset.id == asset_id && asset.sha256 && *asset.sha256 == digest && asset.url == url) {
      return &asset;
    }
  }
  return nullptr;
}

}  // namespace downloads
