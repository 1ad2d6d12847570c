/*
 * Turns library entries into the flat views the page receives. to_entry_view knows only the stored
 * entry, so a started uninstall first appears as interrupted; mark_running_uninstalls must come
 * afterwards to overwrite that for games being removed now.
 */
#include "library/entry_view.hpp"

#include <algorithm>

namespace library {

LibraryEntryView to_entry_view(const Entry& entry) {
  LibraryEntryView view;
  view.game_id = entry.game_id;
  view.title = entry.title;
  view.executable = entry.executable;
  view.sha256 = entry.sha256;
  view.added_at = entry.added_at;
  view.arguments = entry.arguments;
  view.working_directory = entry.working_directory;
  view.version_label = entry.version_label;
  view.custom = entry.custom;
  if (entry.uninstall_started) view.uninstall = std::string(UNINSTALL_INTERRUPTED_STATE);
  // Without a managed installation the remaining fields keep their defaults: zero bytes, no ids,
  // no previous versions.
  if (!entry.managed) return view;
  const InstalledVersion& current = entry.managed->current;
  view.managed = true;
  view.installed_bytes = current.bytes;
  view.release_id = current.release_id;
  view.asset_id = current.asset_id;
  view.package_sha256 = current.digest;
  if (current.dependency) view.dependency_sha256 = current.dependency->sha256;
  view.data_prepared = current.data_prepared;
  // Copies of the current package are no rollback target; the first tag is
  // the version a rollback goes to.
  for (const auto& version : entry.managed->previous) {
    // If the previous versions are v3, with the current package, and v2, with another, only v2 is
    // listed.
    if (!is_same_package(version, current)) view.previous_versions.push_back(version.version);
  }
  return view;
}

void mark_running_uninstalls(std::vector<LibraryEntryView>& views,
                             const std::vector<std::string>& uninstalling) {
  for (auto& view : views) {
    // The binary search relies on `uninstalling` being sorted; in an unsorted list a running
    // uninstall could be missed.
    if (std::ranges::binary_search(uninstalling, view.game_id)) {
      view.uninstall = std::string(UNINSTALL_RUNNING_STATE);
    }
  }
}

}  // namespace library
