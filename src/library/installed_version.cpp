/*
 * Works out what becomes of a game's version records when another version is installed, and which
 * one a rollback would choose. managed_after_installing divides the replaced installation into
 * versions kept for rollback and copies marked for removal. The code here changes records in
 * memory only; deleting files is left to others.
 */
#include "library/installed_version.hpp"

#include <limits>
#include <string_view>
#include <unordered_map>

#include "text/hex_digest.hpp"

namespace library {

bool is_same_package(const InstalledVersion& a, const InstalledVersion& b) {
  // Versions without a digest are never the same package, not even as each other.
  return !a.digest.empty() && text::same_digest(a.digest, b.digest);
}

ManagedInstallation managed_after_installing(const std::optional<ManagedInstallation>& replaced,
                                             InstalledVersion installed, Replacement replacement,
                                             bool uninstall_interrupted) {
  ManagedInstallation next{std::move(installed), {}, {}};
  if (!replaced) return next;
  next.unkept = replaced->unkept;
  // Call order decides who stays: the replaced current version must come before the older ones.
  // Updating from D with A, B, C kept leaves D, A, B and cuts C.
  const auto keep_or_cut = [&](const InstalledVersion& version) {
    if (!uninstall_interrupted && next.previous.size() < MAX_PREVIOUS_VERSIONS) {
      next.previous.push_back(version);
    } else {
      next.unkept.push_back(unkept_copy_of(version));
    }
  };
  if (replacement == Replacement::repair && !uninstall_interrupted) {
    // Takes the new root from next.current, because `installed` has been moved from by now.
    next.unkept.push_back(unkept_copy_of(replaced->current, next.current.root));
  } else {
    keep_or_cut(replaced->current);
  }
  for (const auto& version : replaced->previous) keep_or_cut(version);
  return next;
}

UnkeptCopy unkept_copy_of(const InstalledVersion& version,
                          std::optional<std::filesystem::path> carried_to) {
  // The `true` sets `removing`, which goes with `files` being the whole manifest.
  return UnkeptCopy{version.root, version.version, std::move(carried_to), true, version.files, {}};
}

std::uint64_t kept_file_count(const UnkeptCopy& copy) {
  return copy.files.size() + copy.kept.size() + copy.kept_count;
}

std::string kept_files_text(const UnkeptCopy& copy) {
  const std::uint64_t count = kept_file_count(copy);
  const std::string folder = copy.root.string();
  if (copy.carried_to) {
    return "The repair left " + std::to_string(count) + (count == 1 ? " file" : " files") +
           " of the replaced copy in " + folder +
           ": changed files and files it did not carry over.";
  }
  return copy.version + " is no longer kept, but " + std::to_string(count) +
         (count == 1 ? " of its files stays in " : " of its files stay in ") + folder +
         ": changed files and files added since it was installed.";
}

const InstalledVersion* rollback_target(const ManagedInstallation& managed) {
  for (const auto& version : managed.previous) {
    if (!is_same_package(version, managed.current)) return &version;
  }
  return nullptr;
}

std::uint64_t manifest_bytes(const std::vector<OwnedFile>& files) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  // Compares with the room left instead of adding first, since the sum itself could wrap and look
  // small.
  for (const auto& file : files) total = file.bytes > max - total ? max : total + file.bytes;
  return total;
}

void share_repeated_paths(ManagedInstallation& managed) {
  // Keyed by the texts of the first holders, which stay as they are.
  std::unordered_map<std::string_view, const text::SharedText*> first;
  first.reserve(managed.current.files.size());
  const auto share = [&](InstalledVersion& version) {
    for (auto& file : version.files) {
      // The keys are views into the first holder's text, so that holder must not be reassigned
      // while the map is in use; only later holders are.
      const auto [found, added] = first.try_emplace(file.path.view(), &file.path);
      if (!added && !file.path.shares_with(*found->second)) file.path = *found->second;
    }
  };
  // The current version goes first, so where a path repeats, its text is the one the older
  // versions take over.
  share(managed.current);
  for (auto& version : managed.previous) share(version);
}

}  // namespace library
