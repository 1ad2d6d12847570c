/*
 * Builds and stores the library entry for an executable picked by the user. The id, title and file
 * are checked before the entry is put together, so a refusal there leaves the library as it was.
 * For a new custom game the caller first gets an id from free_custom_game_id and must keep the
 * lock until the import has stored it.
 */
#include "library/executable_import.hpp"

#include "library/executable_inspection.hpp"
#include "library/library_entries.hpp"
#include "text/game_id.hpp"
#include "text/user_text.hpp"

namespace library {

std::string make_custom_game_id(std::uint64_t now_ms) {
  return std::string(CUSTOM_GAME_ID_PREFIX) + std::to_string(now_ms);
}

std::string free_custom_game_id(const LocalLibrary& library, std::uint64_t now_ms) {
  // With the ids for 1000 and 1001 taken, a call at 1000 returns custom-1002.
  std::string id = make_custom_game_id(now_ms);
  while (library.entries.contains(id)) id = make_custom_game_id(++now_ms);
  return id;
}

std::optional<std::filesystem::path> own_executable_path() {
  std::error_code error;
  // The error_code overload reports failure without throwing, and the caller then gets no path.
  auto path = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

Result<Entry> import_local_executable(LocalLibrary& library, std::string_view game_id,
                                      std::string_view title, const std::filesystem::path& path,
                                      std::uint64_t now_ms,
                                      const std::optional<std::filesystem::path>& own_executable) {
  if (!text::is_well_formed_game_id(game_id)) return fail("Unknown game identifier.");
  auto checked_title = TRY(text::validate_user_text(title, MAX_GAME_TITLE_CHARS));
  if (checked_title.empty()) return fail("Give this game a title.");
  auto inspected = TRY(inspect_executable(path));
  // Paths compare component by component, as the resolved forms stand.
  if (own_executable && std::filesystem::path(*own_executable) == inspected.path) {
    return fail("Choose the game's executable, not this launcher.");
  }
  Entry entry;
  entry.game_id = std::string(game_id);
  entry.title = std::move(checked_title);
  entry.executable = inspected.path;
  entry.sha256 = inspected.sha256;
  entry.added_at = now_ms;
  // What carries over is read before the upsert below replaces the old entry. An added_at of 0
  // counts as unset and gives way to now_ms.
  if (const auto old = library.entries.find(entry.game_id); old != library.entries.end()) {
    if (old->second.added_at != 0) entry.added_at = old->second.added_at;
    entry.arguments = old->second.arguments;
    entry.version_label = old->second.version_label;
  }
  entry.working_directory.reset();
  entry.custom = is_custom_game_id(entry.game_id);
  entry.managed.reset();
  return upsert_library_entry(library, std::move(entry));
}

}  // namespace library
