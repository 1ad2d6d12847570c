#pragma once
// Every change of the library's entries. Each one copies the entry map,
// changes the copy, writes the whole document and only then puts the copy in
// place, so a failed write leaves memory and file as they were. Callers hold
// the Core lock; nothing here locks.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/local_library.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"

namespace library {

// The entry stored under the id, or null.
const Entry* find_library_entry(const LocalLibrary& library, std::string_view game_id);

// Writes version 1 with `entries`; on success they become the library's map,
// committed (runtime::Shared::commit) whatever its holder of the Core meets
// later.
Status save_library_document(LocalLibrary& library, Entries entries);

// Inserts or replaces the entry under its game id; a new id only below the
// 500-entry limit. Returns the stored entry.
Result<Entry> upsert_library_entry(LocalLibrary& library, Entry entry);

// Removes the id (an unknown id is no failure; the file is written anyway).
Status remove_library_entry(LocalLibrary& library, std::string_view game_id);

// Marks the stored entry as being uninstalled and saves the library, so an
// uninstall cut short leaves an entry that says so. Nothing changes when it
// is marked already; an unknown id is no failure.
Status mark_uninstall_started(LocalLibrary& library, std::string_view game_id);

// Records a version the installer has just put in place: the executable is
// inspected, the earlier versions are kept or become unkept copies being
// removed (managed_after_installing), a working folder inside the old
// version moves into the new one, and the entry's launch arguments survive
// (a first install takes the recipe's).
Status record_managed_installation(LocalLibrary& library, std::string_view game_id,
                                   std::string_view title, const InstalledVersion& version,
                                   const platform::Clock& clock = platform::system_clock(),
                                   Replacement replacement = Replacement::update);

// Makes the kept version rollback_target names current again (the former
// current one becomes the newest kept version), after checking that its
// executable is still the file that version installed. Refused after an
// interrupted uninstall (UNINSTALL_INTERRUPTED).
Status rollback_to_previous_version(LocalLibrary& library, std::string_view game_id);

// The outcome of taking one unkept copy's files away: the copy as it now
// stands, or none when nothing is left of it.
struct SettledCopy {
  std::filesystem::path root;
  std::optional<UnkeptCopy> left;
};

// Puts each outcome in place of the entry's unkept copy at the same root
// (dropping the copies with nothing left) and saves the library; nothing is
// written when that changes no copy the entry holds.
Status settle_unkept_copies(LocalLibrary& library, std::string_view game_id,
                            const std::vector<SettledCopy>& settled);

// Sets (checked and resolved) or clears the entry's working folder.
Status set_working_directory(LocalLibrary& library, std::string_view game_id,
                             const std::optional<std::filesystem::path>& folder);

}  // namespace library
