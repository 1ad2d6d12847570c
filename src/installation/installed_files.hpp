#pragma once
// The work done from a version's manifest after installation: checking
// that the files are still what was installed, and removing the engine
// files that are. Neither removes a folder, and neither takes a link for
// the engine's own file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/release_info.hpp"
#include "json/record.hpp"
#include "library/installed_version.hpp"
#include "runtime/result.hpp"

namespace installation {

inline constexpr std::string_view ENGINE_FILE_NOT_REMOVED =
    "Could not remove an engine file. Close the game and try again.";

// Paths each list keeps; the counters go on past it.
inline constexpr std::size_t MAX_REPORTED_PATHS = 100;

struct VerificationReport {
  std::uint64_t checked = 0;
  std::uint64_t healthy = 0;
  std::vector<std::string> missing;  // no longer a regular file
  std::vector<std::string> changed;  // a link, or another digest

  friend bool operator==(const VerificationReport&, const VerificationReport&) = default;
};

struct RemovalCounts {
  std::uint64_t removed = 0;
  std::uint64_t kept = 0;  // links and changed files

  friend bool operator==(const RemovalCounts&, const RemovalCounts&) = default;
};

// Re-hashes every manifest file of the version.
Result<VerificationReport> verify_installed_files(const library::InstalledVersion& version);

// Which manifest files one removal handles: an uninstall takes the current
// version's executable last of all, so that until its final step the entry
// it keeps names an executable that is still there.
enum class ExecutableRemoval {
  with_others,
  skip,  // every file but the version's executable
  only,  // the executable alone
};

// The checks remove_engine_files makes of a version's folder before it
// touches a file, with its failures: the folder's full path, none when it
// is gone.
Result<std::optional<std::filesystem::path>> removable_version_folder(
    const std::filesystem::path& root, const std::filesystem::path& library_folder);

// Deletes the manifest files that still have their recorded digest, in one
// pass that hashes each through the descriptor it then unlinks by. The
// version's folder must lie strictly inside `library_folder` (the managed
// "games" folder) and not be a link; a folder that is gone counts nothing.
// The removals are not flushed: a caller that records them gone calls
// flush_engine_file_removals first.
Result<RemovalCounts> remove_engine_files(
    const library::InstalledVersion& version, const std::filesystem::path& library_folder,
    ExecutableRemoval executable = ExecutableRemoval::with_others);

// Puts the names that remove_engine_files took away below `library_folder`
// on the disk, in one flush for any number of its calls, or a power loss
// could bring back files that no record names any more. Fails with
// ENGINE_FILE_NOT_REMOVED.
Status flush_engine_file_removals(const std::filesystem::path& library_folder);

// The first asset with the recorded id, URL and digest (an asset without a
// digest never matches), or null.
const catalogue::ReleaseAsset* find_recorded_asset(
    const std::vector<catalogue::ReleaseAsset>& assets, std::uint64_t asset_id,
    std::string_view url, std::string_view digest);

}  // namespace installation

template <>
struct json::Record<installation::VerificationReport> {
  using R = installation::VerificationReport;
  static constexpr std::string_view name = "VerificationReport";
  static constexpr auto fields = std::make_tuple(
      json::required("checked", &R::checked), json::required("healthy", &R::healthy),
      json::required("missing", &R::missing), json::required("changed", &R::changed));
};
