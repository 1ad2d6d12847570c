/*
 * Changes the folder a game's saves are read from, or removes it. The edit is made on a copy of
 * the journal, and a failed check or write returns before the commit, leaving the bindings in
 * memory as they were. A pass under way compares its bindings with the journal's when it ends, so
 * a change committed here makes it drop its results.
 */
#include "progress/progress_sources.hpp"

#include <string>

#include "documents/document_store.hpp"
#include "progress/achievement_registry.hpp"
#include "progress/automatic_progress_loading.hpp"

namespace progress {

Status set_progress_source(AutomaticProgressState& state, std::string_view game_id,
                           const std::optional<std::filesystem::path>& folder,
                           platform::FileSystem& files) {
  const json::Value* series = find_registry_series(bundled_achievement_registry(), game_id);
  if (series == nullptr || !series_has_progress_reader(*series))
    return fail(std::string(NO_PROGRESS_READER_YET));
  AutomaticProgressDocument journal = state.journal;
  if (folder) {
    // Links are not followed, so a link to a folder fails the kind check below instead of passing
    // as its target.
    const auto own = files.metadata(*folder, platform::Links::not_followed);
    if (!own) return fail(std::string(CHOOSE_READABLE_SAVE_FOLDER));
    if (own->kind != platform::EntryKind::folder) return fail(std::string(CHOOSE_REGULAR_SAVE_FOLDER));
    // Resolved and written under the caller's lock: two bindings at once must
    // not interleave between the check, the resolution and the save.
    auto canonical = files.canonical(*folder);
    if (!canonical) return fail(std::string(COULD_NOT_RESOLVE_SAVE_FOLDER));
    journal.sources[std::string(game_id)] = std::move(*canonical);
  } else {
    journal.sources.erase(std::string(game_id));
  }
  // Reserved before the write, so a failure here leaves the file untouched as well.
  auto room = state.journal.reserve();
  TRY(documents::save_local_document(state.path, journal, MAX_PROGRESS_FILE_BYTES, files));
  state.journal.commit(std::move(room), std::move(journal));
  state.save_read_cache.clear();
  return {};
}

}  // namespace progress
