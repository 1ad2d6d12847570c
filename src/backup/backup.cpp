/*
 * Copies the library and preferences into a backup and merges one back so that what the launcher
 * already holds wins. An import runs read_backup, then check_backup_executables without the Core
 * lock, then merge_backup under it. The checks map carries the hashes between the last two steps,
 * and a file stamp decides whether each hash may be reused. Entries go in before preferences,
 * because the preferences merge keeps records only for games known by then.
 */
#include "backup/backup.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "core/core.hpp"
#include "core/download_status.hpp"
#include "documents/document_store.hpp"
#include "library/executable_import.hpp"
#include "library/library_entries.hpp"
#include "preferences/preferences_saving.hpp"
#include "preferences/preferences_validation.hpp"
#include "text/game_id.hpp"
#include "text/user_text.hpp"

namespace backup {
namespace {

std::unexpected<std::string> invalid_entry() {
  return fail("Invalid backup entry.");
}

// The file's identity: device, inode, size and change times. Equal stamps
// taken around a hash and again under the lock mean the hash still holds.
std::optional<std::string> file_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // The separators keep neighbouring numbers apart: 1 and 23 give "1:23", while 12 and 3 give
  // "12:3".
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
         std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) + "." +
         std::to_string(info.st_ctim.tv_nsec);
}

// The id, argument and title rules, in their order; the title text is the
// failure of the user-text check.
Status check_entry_shape(const library::Entry& entry) {
  if (!text::is_well_formed_game_id(entry.game_id)) return invalid_entry();
  // Exactly 32 arguments pass; 33 fail.
  if (entry.arguments.size() > MAX_BACKUP_ENTRY_ARGUMENTS || any_invalid_argument(entry.arguments))
    return invalid_entry();
  // The checked text serves only the emptiness test; the entry keeps its title as the backup wrote
  // it.
  auto title = TRY(text::validate_user_text(entry.title, library::MAX_GAME_TITLE_CHARS));
  if (title.empty()) return invalid_entry();
  return {};
}

ExecutableCheck inspect_with_stamp(const std::filesystem::path& executable) {
  ExecutableCheck check{executable, fail(""), std::nullopt};
  const auto before = file_stamp(executable);
  check.inspected = library::inspect_executable(executable);
  const auto after = file_stamp(executable);
  // Testing `before` first matters: if both stat calls fail, two empty optionals compare equal.
  // Without a stamp the result is still returned, but merge_backup inspects the file again.
  if (before && before == after) check.stamp = before;
  return check;
}

bool digest_matches(const Result<library::InspectedExecutable>& inspected,
                    std::string_view expected) {
  // A failed inspection counts as a mismatch, so a missing executable skips its entry and does not
  // end the merge.
  return inspected && inspected->sha256 == expected;
}

// Looks at the library as it is now, so entries merged a moment earlier count as known.
bool is_known_game(const runtime::Core& core, const std::string& id) {
  return catalogue::is_catalogue_project(id) || core.library.entries.contains(id);
}

preferences::PreferencesDocument merged_preferences(const runtime::Core& core,
                                                    const preferences::PreferencesDocument& from) {
  auto copy = preferences::clone_preferences_document(core.preferences);
  // Collections come first because the game records below are trimmed against the resulting list.
  // At the limit the rest are dropped.
  for (const auto& collection : from.collections) {
    if (copy.collections.size() >= preferences::MAX_COLLECTIONS) break;
    if (collection_clashes(copy.collections, collection.id, collection.name)) continue;
    copy.collections.push_back(collection);
  }
  // Existing order stays and new ids go to the end: [a, b] merged with [b, c] gives [a, b, c].
  for (const auto& id : from.wishlist_order)
    if (std::find(copy.wishlist_order.begin(), copy.wishlist_order.end(), id) ==
        copy.wishlist_order.end())
      copy.wishlist_order.push_back(id);
  for (const auto& [id, prefs] : from.games) {
    if (!is_known_game(core, id) || copy.games.contains(id)) continue;
    auto added = prefs;
    added.cover.reset();
    // Drops references to collections that did not make it into the copy. If the backup's
    // collection "x2" was left out because its name clashes with "x1", the game loses "x2" and is
    // not moved to "x1".
    std::erase_if(added.collections, [&](const std::string& collection) {
      return std::none_of(copy.collections.begin(), copy.collections.end(),
                          [&](const preferences::Collection& c) { return c.id == collection; });
    });
    copy.games.emplace(id, std::move(added));
  }
  for (const auto& [id, activity] : from.activity)
    if (is_known_game(core, id) && !copy.activity.contains(id)) copy.activity.emplace(id, activity);
  return copy;
}

}  // namespace

Status check_backup_limits(const Backup& backup) {
  if (backup.version != BACKUP_VERSION || backup.entries.size() > MAX_BACKUP_ENTRIES)
    return fail("Unsupported library backup.");
  return {};
}

Backup make_backup(const runtime::Core& core) {
  Backup backup;
  backup.preferences = preferences::clone_preferences_document(core.preferences);
  for (auto& [id, prefs] : backup.preferences.games) prefs.cover.reset();
  for (const auto& [id, entry] : core.library.entries) {  // the map is in game-id order
    backup.entries.push_back(entry);
    // Clears the copy just pushed; the entry in the library keeps its value.
    backup.entries.back().managed.reset();
    backup.entries.back().uninstall_started = false;
  }
  return backup;
}

bool any_invalid_argument(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
    return a.size() > MAX_BACKUP_ARGUMENT_BYTES || a.find('\0') != std::string::npos;
  });
}

bool collection_clashes(const std::vector<preferences::Collection>& collections,
                        std::string_view id, std::string_view name) {
  return std::any_of(collections.begin(), collections.end(), [&](const preferences::Collection& c) {
    return c.id == id || preferences::names_clash_ascii(c.name, name);
  });
}

bool backup_merge_blocked(const runtime::Core& core) {
  return !core.running_games.empty() || core::any_download_in_progress(core);
}

Result<Backup> read_backup(const std::filesystem::path& path, std::uint64_t now) {
  auto backup = TRY(documents::load_local_document<Backup>(path, MAX_BACKUP_FILE_BYTES));
  // The cheap version and count checks run before the preferences are validated.
  TRY(check_backup_limits(backup));
  TRY(preferences::validate_preferences_document(backup.preferences, now));
  return backup;
}

std::map<std::string, ExecutableCheck> check_backup_executables(
    const Backup& backup, const std::set<std::string>& existing) {
  std::map<std::string, ExecutableCheck> checks;
  for (const auto& entry : backup.entries) {
    // For a repeated id only the first entry is hashed; merge_backup compares the path before
    // using that result for a later one.
    if (existing.contains(entry.game_id) || checks.contains(entry.game_id)) continue;
    // A malformed entry is passed over silently here; merge_backup reports it.
    if (!check_entry_shape(entry)) continue;
    checks.emplace(entry.game_id, inspect_with_stamp(entry.executable));
  }
  return checks;
}

Result<MergeCounts> merge_backup(runtime::Core& core, const Backup& backup,
                                 const std::map<std::string, ExecutableCheck>& checks,
                                 std::uint64_t now) {
  if (backup_merge_blocked(core)) return fail(std::string(BACKUP_BLOCKED));
  MergeCounts counts;
  for (const auto& source : backup.entries) {
    // This test precedes the shape check, so a malformed entry whose id is already present is only
    // counted as skipped, while a malformed new one ends the merge with an error. It also skips a
    // repeated id once its first entry was merged.
    if (core.library.entries.contains(source.game_id)) {
      ++counts.skipped;
      continue;
    }
    TRY(check_entry_shape(source));
    // The hash made before the lock stands only for the very file it read.
    const auto found = checks.find(source.game_id);
    // Reuse needs the same path, a stamp, and an equal stamp now. The stamp must be tested for
    // presence, or a file that cannot be read by stat would match a missing stamp.
    const bool fresh = found != checks.end() && found->second.executable == source.executable &&
                       found->second.stamp && file_stamp(source.executable) == found->second.stamp;
    const auto inspected =
        fresh ? found->second.inspected : library::inspect_executable(source.executable);
    if (!digest_matches(inspected, source.sha256)) {
      ++counts.skipped;
      continue;
    }
    if (source.working_directory) {
      // Held to what the folder dialog accepts.
      if (!source.working_directory->is_absolute()) return fail("Choose a local folder.");
      TRY(library::check_local_folder(*source.working_directory));
    }
    library::Entry entry = source;
    entry.managed.reset();
    entry.uninstall_started = false;
    // Worked out from the embedded catalogue, whatever the backup file says.
    entry.custom = !catalogue::is_catalogue_project(entry.game_id);
    TRY(library::upsert_library_entry(core.library, std::move(entry)));
    ++counts.merged;
  }
  // Must follow the loop: is_known_game then accepts the new entries, and their preferences and
  // activity are taken over.
  auto merged = merged_preferences(core, backup.preferences);
  TRY(preferences::save_preferences_document(core.preferences, std::move(merged), now));
  return counts;
}

std::string backup_summary(const MergeCounts& counts) {
  return "Merged " + std::to_string(counts.merged) + " verified executable shortcuts; skipped " +
         std::to_string(counts.skipped) +
         " existing or unavailable copies. Existing settings and notes were kept. Custom artwork "
         "is not included in backups.";
}

}  // namespace backup
