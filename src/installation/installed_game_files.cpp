#include "installation/installed_game_files.hpp"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_tasks.hpp"
#include "core/busy_guard.hpp"
#include "installation/copy_bounds.hpp"
#include "installation/folder_emptying.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_entries.hpp"
#include "platform/anchored_folder.hpp"
#include "text/hex_digest.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

installation::VerificationReport verify_custom_executable(const fs::path& executable,
                                                          std::string_view sha256) {
  const auto inspected = library::inspect_executable(executable);
  const bool healthy = inspected && text::same_digest(inspected->sha256, sha256);
  installation::VerificationReport report{1, healthy ? 1u : 0u, {}, {}};
  struct stat info {};
  if (::stat(executable.c_str(), &info) != 0) {
    report.missing.emplace_back(SELECTED_EXECUTABLE);
  } else if (!healthy) {
    report.changed.emplace_back(SELECTED_EXECUTABLE);
  }
  return report;
}

// Every folder the installation names, the current version's first.
std::vector<fs::path> folders_of(const library::ManagedInstallation& versions) {
  std::vector<fs::path> roots{versions.current.root};
  for (const auto& version : versions.previous) roots.push_back(version.root);
  for (const auto& copy : versions.unkept) roots.push_back(copy.root);
  return roots;
}

// What the uninstall takes files from once every folder is checked: the
// installation as recorded, less the folders it leaves as they are, and the
// sentences that tell where those stay.
struct UninstallFolders {
  library::ManagedInstallation versions;
  bool takes_current = true;
  std::vector<std::string> left;
};

// Before anything goes: every folder the uninstall is to take files from
// passes remove_engine_files' checks, and each folder of the installation
// that is not of the game's own folder (a copy moved to another disk and
// linked back, say, or a damaged record that names another game's folder as
// a version) is left out, to stay where it is.
Result<UninstallFolders> check_every_folder(library::ManagedInstallation versions,
                                            const fs::path& games, const fs::path& game_folder) {
  UninstallFolders folders;
  const auto leaves = [&](const fs::path& root) {
    const auto outside = outside_game_folder(root, game_folder);
    if (outside) {
      folders.left.push_back("The folder " + root.string() + " stays as it is: " + *outside + ".");
    }
    return outside.has_value();
  };
  std::erase_if(versions.unkept,
                [&](const library::UnkeptCopy& copy) { return leaves(copy.root); });
  // A version's folder outside the managed library, or a link, refuses the
  // uninstall; one elsewhere in the library is only left out.
  for (const auto& root : folders_of(versions)) TRY(removable_version_folder(root, games));
  folders.takes_current = !leaves(versions.current.root);
  std::erase_if(versions.previous,
                [&](const library::InstalledVersion& version) { return leaves(version.root); });
  folders.versions = std::move(versions);
  return folders;
}

// The folders the removals left empty, the game's own among them, so
// nothing but the files kept stays behind. Only folders of the game's own
// go; a folder that still holds a file stays, and so does every folder on
// the way to it.
bool remove_emptied_folders(const library::ManagedInstallation& versions, const fs::path& games,
                            const fs::path& game_folder) {
  bool removed = false;
  for (const auto& root : folders_of(versions)) {
    if (!outside_game_folder(root, game_folder)) removed = remove_if_emptied(root) || removed;
  }
  const auto library = platform::AnchoredFolder::open(games);
  return (library && library->remove(game_folder.filename().string(), true)) || removed;
}

// The current version's executable goes last of all, so that an entry kept
// after a run cut short names an executable that is still there. The
// removals reach the disk, in one flush, before the caller drops the entry.
Result<installation::RemovalCounts> remove_every_version(const UninstallFolders& folders,
                                                         const fs::path& games,
                                                         const fs::path& game_folder,
                                                         const EngineFileRemoval& remove) {
  const library::ManagedInstallation& versions = folders.versions;
  installation::RemovalCounts sum;
  auto add = [&](const library::InstalledVersion& version,
                 installation::ExecutableRemoval which) -> Status {
    const auto counts = TRY(remove(version, games, which));
    sum.removed += counts.removed;
    sum.kept += counts.kept;
    return {};
  };
  if (folders.takes_current) TRY(add(versions.current, installation::ExecutableRemoval::skip));
  for (const auto& version : versions.previous) {
    TRY(add(version, installation::ExecutableRemoval::with_others));
  }
  // The folders of versions no longer kept: the manifest files they still
  // hold (all of them while their removal was cut short) under the same
  // rules, their other files kept with the saves.
  for (const auto& copy : versions.unkept) {
    library::InstalledVersion engine;
    engine.root = copy.root;
    engine.files = copy.files;
    TRY(add(engine, installation::ExecutableRemoval::with_others));
  }
  if (folders.takes_current) TRY(add(versions.current, installation::ExecutableRemoval::only));
  const bool emptied = remove_emptied_folders(versions, games, game_folder);
  if (sum.removed > 0 || emptied) TRY(installation::flush_engine_file_removals(games));
  return sum;
}

std::string removal_summary(const installation::RemovalCounts& counts) {
  return "Removed " + std::to_string(counts.removed) +
         " unchanged engine files. Preserved saves, unknown files and " +
         std::to_string(counts.kept) + " changed engine files in the game folders.";
}

}  // namespace

Result<installation::VerificationReport> verify_game_blocking(
    const runtime::SharedStore<runtime::Core>& store, std::string_view game_id) {
  std::optional<core::FileWorkMark> work;
  std::optional<library::InstalledVersion> current;
  fs::path executable;
  std::string sha256;
  {
    auto core = TRY(store->lock());
    TRY(core::ensure_current_version_idle(*core, game_id));
    const library::Entry* entry = library::find_library_entry(core->library, game_id);
    if (!entry) return fail("Add this game first.");
    if (entry->managed) {
      current = entry->managed->current;
    } else {
      executable = entry->executable;
      sha256 = entry->sha256;
    }
    work.emplace(*core, store, std::string(game_id), core::FileWork::verification);
  }
  // Hashed without the lock, the game marked as for an uninstall.
  if (!current) return verify_custom_executable(executable, sha256);
  return installation::verify_installed_files(*current);
}

Result<installation::VerificationReport> verify_game_body(
    const runtime::SharedStore<runtime::Core>& store, std::string game_id, const VerifyWork& work) {
  return commands::run_blocking<installation::VerificationReport>(
      [store, game_id = std::move(game_id), work] { return work(store, game_id); },
      "Verification stopped unexpectedly.");
}

Result<std::string> uninstall_game_files(const runtime::SharedStore<runtime::Core>& store,
                                         std::string_view game_id,
                                         const EngineFileRemoval& remove) {
  std::optional<core::FileWorkMark> work;
  UninstallFolders folders;
  fs::path games;
  fs::path game_folder;
  {
    auto core = TRY(store->lock());
    TRY(core::ensure_game_idle(*core, game_id));
    const library::Entry* entry = library::find_library_entry(core->library, game_id);
    if (!entry) return fail("Game not installed.");
    if (!entry->managed) {
      return fail("Imported files are managed outside Dorvo. Remove the library shortcut instead.");
    }
    games = core->data_folder / "games";
    game_folder = games / game_id;
    folders = TRY(check_every_folder(*entry->managed, games, game_folder));
    TRY(library::mark_uninstall_started(core->library, game_id));
    work.emplace(*core, store, std::string(game_id), core::FileWork::uninstall);
  }
  // Deleting can take minutes on a slow disk: the Core answers every other
  // command meanwhile, the mark refuses this game's.
  const auto removed = remove_every_version(folders, games, game_folder, remove);
  auto core = TRY(store->lock());
  work->end(*core);
  const auto counts = TRY(removed);
  TRY(library::remove_library_entry(core->library, game_id));
  std::string summary = removal_summary(counts);
  for (const auto& sentence : folders.left) summary += " " + sentence;
  return summary;
}

}  // namespace installation
