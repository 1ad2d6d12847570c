/*
 * Changes the library's entries as whole documents. Methods that alter an entry look it up, edit a
 * copy and pass that to upsert_library_entry, which places it in a copy of the map for
 * save_library_document to write and commit. Checks of files and folders come before that last
 * step, so an early return leaves the stored entry as it was. The text helpers at the top serve
 * rollback, which compares an executable's path on disk with the paths its version recorded.
 */
#include "library/library_entries.hpp"

#include <algorithm>

#include "catalogue/installer_registry.hpp"
#include "documents/document_store.hpp"
#include "documents/unix_millis.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_document.hpp"

namespace library {
namespace {

// ASCII case folding only: recorded paths come from archives, where case
// differences are not meaningful on the system the packages target.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string relative_text(const std::filesystem::path& relative) {
  // Invalid bytes would not survive the comparison with the manifest's UTF-8
  // texts anyway; replacing them keeps the comparison well-defined.
  std::string text;
  const std::string raw = relative.generic_string();
  for (std::size_t i = 0; i < raw.size();) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte such as 0x80 fits no pattern and gets 0, which marks it invalid.
    std::size_t length = byte < 0x80         ? 1
                         : (byte >> 5) == 6  ? 2
                         : (byte >> 4) == 14 ? 3
                         : (byte >> 3) == 30 ? 4
                                             : 0;
    // The bounds test comes first, so a sequence cut off at the end of the text is rejected before
    // its missing bytes are read.
    bool valid = length > 0 && i + length <= raw.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(raw[i + k]) >> 6) == 2;
    }
    if (valid) {
      text.append(raw, i, length);
      i += length;
    } else {
      text += "\xEF\xBF\xBD";
      // Only one byte is skipped, so what follows a bad lead byte is still read: 0xC3 0x41 becomes
      // the replacement character and then "A".
      ++i;
    }
  }
  for (auto& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

}  // namespace

// The pointer leads into the library's current map, which a successful save replaces; callers copy
// the entry before saving and do not use the pointer afterwards.
const Entry* find_library_entry(const LocalLibrary& library, std::string_view game_id) {
  const auto found = library.entries.find(std::string(game_id));
  return found == library.entries.end() ? nullptr : &found->second;
}

Status save_library_document(LocalLibrary& library, Entries entries) {
  LibraryDocument document;
  document.entries = std::move(entries);
  // Reserved before the write, so a failure here comes while the file and the map in memory still
  // agree.
  auto room = library.entries.reserve();
  TRY(documents::save_local_document(library.path, document, MAX_LIBRARY_FILE_BYTES));
  library.entries.commit(std::move(room), std::move(document.entries));
  return {};
}

Result<Entry> upsert_library_entry(LocalLibrary& library, Entry entry) {
  TRY(check_entry_limit(library.entries, entry.game_id));
  Entries copy = library.entries;
  copy.insert_or_assign(entry.game_id, entry);
  TRY(save_library_document(library, std::move(copy)));
  return entry;
}

Status remove_library_entry(LocalLibrary& library, std::string_view game_id) {
  Entries copy = library.entries;
  copy.erase(std::string(game_id));
  return save_library_document(library, std::move(copy));
}

Status mark_uninstall_started(LocalLibrary& library, std::string_view game_id) {
  const Entry* stored = find_library_entry(library, game_id);
  if (!stored || stored->uninstall_started) return {};
  Entry entry = *stored;
  entry.uninstall_started = true;
  TRY(upsert_library_entry(library, std::move(entry)));
  return {};
}

Status record_managed_installation(LocalLibrary& library, std::string_view game_id,
                                   std::string_view title, const InstalledVersion& version,
                                   const platform::Clock& clock, Replacement replacement) {
  const Entry* old = find_library_entry(library, game_id);
  const std::optional<ManagedInstallation> old_managed =
      old ? old->managed : std::optional<ManagedInstallation>{};

  auto inspected = TRY(inspect_executable(version.executable));

  const std::optional<std::filesystem::path> old_folder =
      old ? old->working_directory : std::optional<std::filesystem::path>{};
  const std::optional<std::filesystem::path> old_root =
      old_managed ? std::optional(old_managed->current.root) : std::nullopt;
  auto working_folder = TRY(retain_custom_working_folder(old_folder, old_root, version.root));

  // Built fresh instead of copied from the old entry, so an uninstall_started mark is not carried
  // over; the old mark only goes to managed_after_installing.
  Entry entry;
  entry.game_id = std::string(game_id);
  entry.title = std::string(title);
  entry.executable = inspected.path;
  entry.sha256 = inspected.sha256;
  entry.added_at = old ? old->added_at : documents::now_unix_millis(clock);
  // An entry that was already managed keeps its arguments even when they are empty, so cleared
  // arguments stay cleared. An unmanaged entry keeps them only if there are some; otherwise the
  // recipe's apply, or none without a recipe.
  if (old && (old->managed || !old->arguments.empty())) {
    entry.arguments = old->arguments;
  } else if (const auto* support = catalogue::find_installer_support(game_id);
             support && support->recipe) {
    entry.arguments = support->recipe->arguments;
  }
  entry.working_directory = std::move(working_folder);
  entry.version_label = version.version;
  entry.custom = false;
  entry.managed =
      managed_after_installing(old_managed, version, replacement, old && old->uninstall_started);
  share_repeated_paths(*entry.managed);
  TRY(upsert_library_entry(library, std::move(entry)));
  return {};
}

Status settle_unkept_copies(LocalLibrary& library, std::string_view game_id,
                            const std::vector<SettledCopy>& settled) {
  const Entry* stored = find_library_entry(library, game_id);
  if (!stored || !stored->managed) return {};
  Entry entry = *stored;
  auto& unkept = entry.managed->unkept;
  bool changed = false;
  for (const auto& outcome : settled) {
    const auto found = std::ranges::find_if(unkept, [&](const UnkeptCopy& copy) {
      // Compared as text without touching the disk, so a root whose folder is already gone still
      // matches: "/g/a/../b" equals "/g/b".
      return copy.root.lexically_normal() == outcome.root.lexically_normal();
    });
    // Outcomes for copies the entry no longer holds, or that equal what is stored, do not count as
    // a change and cause no write.
    if (found == unkept.end() || (outcome.left && *found == *outcome.left)) continue;
    if (outcome.left) {
      *found = *outcome.left;
    } else {
      unkept.erase(found);
    }
    changed = true;
  }
  if (!changed) return {};
  TRY(upsert_library_entry(library, std::move(entry)));
  return {};
}

Status rollback_to_previous_version(LocalLibrary& library, std::string_view game_id) {
  const Entry* stored = find_library_entry(library, game_id);
  if (!stored) return fail("This game is not installed.");
  if (!stored->managed) return fail("This copy is managed outside Dorvo.");
  if (stored->uninstall_started) return fail(std::string(UNINSTALL_INTERRUPTED));
  const InstalledVersion* target = rollback_target(*stored->managed);
  if (!target) return fail("There is no retained version to roll back to.");

  Entry entry = *stored;
  auto& managed = *entry.managed;
  // The target points into the stored entry's list, while the edit works on the copy. The offset
  // carries the position over: a target at index 1 there selects index 1 here.
  const auto at = managed.previous.begin() + (target - stored->managed->previous.data());
  InstalledVersion retained = std::move(*at);
  managed.previous.erase(at);

  auto inspected = TRY(inspect_executable(retained.executable));
  if (!lies_within(retained.executable, retained.root)) {
    return fail("Invalid retained executable path.");
  }
  // The containment check above has to pass first, so that this path, taken from the version's
  // root, can be compared with the recorded ones.
  const std::string relative = relative_text(retained.executable.lexically_relative(retained.root));
  bool recorded = false;
  for (const auto& file : retained.files) {
    // Path and hash must match in the same record; the same content recorded under another path is
    // not enough.
    if (same_ignoring_ascii_case(file.path, relative) && file.sha256 == inspected.sha256) {
      recorded = true;
      break;
    }
  }
  if (!recorded) {
    return fail("The retained executable changed. Reinstall a clean version before rolling back.");
  }
  // Has to run before the swap below, while managed.current is still the version being left and
  // retained still holds its own root.
  auto working_folder = TRY(
      retain_custom_working_folder(entry.working_directory, managed.current.root, retained.root));

  // The front of the list is the newest kept version. The move must precede the next assignment,
  // which overwrites managed.current.
  managed.previous.insert(managed.previous.begin(), std::move(managed.current));
  managed.current = std::move(retained);
  entry.executable = inspected.path;
  entry.sha256 = inspected.sha256;
  entry.version_label = managed.current.version;
  entry.working_directory = std::move(working_folder);
  TRY(upsert_library_entry(library, std::move(entry)));
  return {};
}

Status set_working_directory(LocalLibrary& library, std::string_view game_id,
                             const std::optional<std::filesystem::path>& folder) {
  const Entry* stored = find_library_entry(library, game_id);
  if (!stored) return fail("Add this game first.");
  Entry entry = *stored;
  if (folder) {
    entry.working_directory = TRY(check_local_folder(*folder));
  } else {
    entry.working_directory.reset();
  }
  TRY(upsert_library_entry(library, std::move(entry)));
  return {};
}

}  // namespace library
