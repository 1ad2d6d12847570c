/*
 * Judges whether a recorded copy may be removed, answering with a reason against it or with none.
 * The checks are nested: the one for removal starts with the one for the copy's folder, which
 * starts with the one for the game folder, and the first reason found is returned. Paths are
 * compared in normal form and, against kept versions, also as they resolve on the disk. Nothing is
 * deleted here; the last functions only word the outcome.
 */
#include "installation/copy_bounds.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "library/executable_inspection.hpp"
#include "platform/anchored_folder.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view OUTSIDE = "it lies outside the game's folder";
constexpr std::string_view LINKED = "it is a link or lies behind one";
constexpr std::string_view A_KEPT_VERSION =
    "it is a version the library keeps, or holds one or lies in one";
constexpr std::string_view CARRIED_ELSEWHERE =
    "the version its files were carried into is none the library keeps";

// The path without "." and ".." components and without a final "/".
fs::path normal(const fs::path& path) {
  // "/g/a/../b/" becomes "/g/b/", whose final slash leaves an empty filename, and parent_path then
  // gives "/g/b". Without that step "/g/b/" and "/g/b" would compare as different paths. The root
  // "/" is left alone.
  fs::path out = path.lexically_normal();
  if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) {
    out = out.parent_path();
  }
  return out;
}

// Both directions count: removing a folder takes along what lies in it, and a folder inside a kept
// version is part of that version.
bool overlap(const fs::path& a, const fs::path& b) {
  return library::lies_within(a, b) || library::lies_within(b, a);
}

// The folder where it stands on the disk, links resolved; none when it
// cannot be told.
std::optional<fs::path> on_disk(const fs::path& path) {
  std::error_code error;
  // weakly_canonical resolves the part of the path that exists and keeps the rest, so a missing
  // folder still gives a result.
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return resolved;
}

// The folders of the versions the installation keeps, as recorded.
std::vector<fs::path> kept_roots(const library::ManagedInstallation& managed) {
  std::vector<fs::path> roots{normal(managed.current.root)};
  for (const auto& version : managed.previous) roots.push_back(normal(version.root));
  return roots;
}

}  // namespace

std::optional<std::string> outside_game_folder(const fs::path& root, const fs::path& game_folder) {
  struct stat info {};
  // With nothing at this path there is nothing to judge. lstat does not follow links, so a link
  // whose target is missing still counts as present and goes on to the checks.
  if (::lstat(root.c_str(), &info) != 0 && errno == ENOENT) return std::nullopt;
  const fs::path folder = normal(game_folder);
  const fs::path path = normal(root);
  // The copy must lie strictly below the game folder: with "/g" as the folder, "/g" itself is
  // refused, and so is the relative "g/v1".
  if (!path.is_absolute() || path == folder || !library::lies_within(path, folder)) {
    return std::string(OUTSIDE);
  }
  const auto game = platform::AnchoredFolder::open(folder);
  if (!game) {
    if (game.error() == platform::FolderFailure::linked) return std::string(LINKED);
    return std::nullopt;  // no game folder: nothing of the copy is there
  }
  // The path is opened relative to the game folder, "old/v1" for "/g/old/v1", and a link met there
  // is a fault.
  const auto below = game->open_folders(path.lexically_relative(folder).generic_string());
  if (!below && below.error() == platform::FolderFailure::linked) return std::string(LINKED);
  return std::nullopt;
}

std::optional<std::string> copy_folder_fault(const library::ManagedInstallation& managed,
                                             const fs::path& root, const fs::path& game_folder) {
  if (auto outside = outside_game_folder(root, game_folder)) return outside;
  const fs::path path = normal(root);
  const auto path_on_disk = on_disk(path);
  for (const auto& version : kept_roots(managed)) {
    // A version's folder may itself be a link that leads into the copy.
    const auto version_on_disk = on_disk(version);
    // The recorded paths are compared in any case; the resolved ones add to this only when both
    // could be told.
    if (overlap(path, version) ||
        (path_on_disk && version_on_disk && overlap(*path_on_disk, *version_on_disk))) {
      return std::string(A_KEPT_VERSION);
    }
  }
  return std::nullopt;
}

std::optional<std::string> removal_fault(const library::ManagedInstallation& managed,
                                         const library::UnkeptCopy& copy,
                                         const fs::path& game_folder) {
  if (auto fault = copy_folder_fault(managed, copy.root, game_folder)) return fault;
  const std::vector<fs::path> kept = kept_roots(managed);
  // The match is with a kept version's root itself, so a folder inside one does not count. A copy
  // without carried_to passes.
  if (copy.carried_to && std::ranges::find(kept, normal(*copy.carried_to)) == kept.end()) {
    return std::string(CARRIED_ELSEWHERE);
  }
  return std::nullopt;
}

// `fault` must be a clause without a final full stop, like the constants above, since the stop is
// added here.
std::string set_aside_text(const library::UnkeptCopy& copy, const std::string& fault) {
  return "Nothing was removed from " + copy.root.string() +
         ", which the library names as a copy to remove: " + fault + ".";
}

// {"A.", "B."} gives "A. B.", and an empty list gives an empty text.
std::string one_warning(const std::vector<std::string>& sentences) {
  std::string warning;
  for (const auto& sentence : sentences) warning += (warning.empty() ? "" : " ") + sentence;
  return warning;
}

}  // namespace installation
