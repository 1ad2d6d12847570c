#include "installation/replaced_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "installation/archive_paths.hpp"
#include "installation/folder_emptying.hpp"
#include "installation/installed_files.hpp"
#include "library/file_digest.hpp"
#include "library/library_entries.hpp"
#include "platform/anchored_folder.hpp"
#include "platform/unique_fd.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view COPY_NOT_REMOVED = "Could not remove the replaced copy.";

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

// Each carried file goes only while its copy holds the very same bytes: a
// file changed since it was copied, or a copy changed since, keeps the
// original. The original's folder is opened once, for its hash and its
// removal.
Status remove_carried_files(const platform::AnchoredFolder& replaced,
                            const platform::AnchoredFolder& repaired,
                            const std::vector<CarriedFile>& carried) {
  for (const auto& file : carried) {
    const auto [parent_path, name] = split_parent(file.from);
    const auto parent = replaced.open_folders(parent_path);
    if (!parent) continue;
    const auto original = digest_in(*parent, name);
    if (!original || digest_at(repaired, file.to) != original) continue;
    if (!parent->remove(name, false)) return fail(std::string(COPY_NOT_REMOVED));
  }
  return {};
}

// The copy's files beside its engine files, then its empty folders; the
// game folder's file system flushed after the last removal, which puts the
// engine files' removal on the disk too.
Status remove_rest_of_copy(const fs::path& root, const fs::path& repaired_root,
                           const std::vector<CarriedFile>& carried) {
  std::error_code error;
  const fs::path canonical = fs::canonical(root, error);
  if (error) return fail(std::string(COPY_NOT_REMOVED));
  const auto copy = platform::AnchoredFolder::open(canonical);
  const auto game = platform::AnchoredFolder::open(canonical.parent_path());
  if (!copy || !game) return fail(std::string(COPY_NOT_REMOVED));
  if (const auto repaired = platform::AnchoredFolder::open(repaired_root)) {
    TRY(remove_carried_files(*copy, *repaired, carried));
  }
  if (empty_folder(copy->fd(), "", {})) game->remove(canonical.filename().string(), true);
  if (!game->sync_file_system()) return fail(std::string(COPY_NOT_REMOVED));
  return {};
}

}  // namespace

Status remove_replaced_copy(const runtime::SharedStore<runtime::Core>& store,
                            std::string_view game_id, const library::InstalledVersion& replaced,
                            const fs::path& repaired_root, const std::vector<CarriedFile>& carried,
                            const fs::path& games) {
  // The checks that the copy lies inside the library, and its engine files.
  TRY(remove_engine_files(replaced, games));
  struct stat info {};
  if (::lstat(replaced.root.c_str(), &info) == 0) {
    TRY(remove_rest_of_copy(replaced.root, repaired_root, carried));
  }
  auto core = TRY(store->lock());
  return library::forget_kept_version(core->library, game_id, replaced.root);
}

}  // namespace installation
