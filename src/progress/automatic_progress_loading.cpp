/*
 * Reads the achievement journal and accepts it whole or not at all: one unlock or binding that the
 * registry does not back fails the load instead of being dropped. Version and sizes are checked
 * first, then each unlock against its game's series, then the save folders. The state is built
 * only after all of these have passed. A detection time is the one value that is corrected rather
 * than refused.
 */
#include "progress/automatic_progress_loading.hpp"

#include "documents/clock_tolerance.hpp"
#include "documents/document_presence.hpp"
#include "documents/document_store.hpp"
#include "text/hex_digest.hpp"

namespace progress {

namespace {

// The series confirms this unlock: its achievement is one of the series'
// automatic achievements and the adapter's id and version match.
bool series_confirms(const json::Value& series, std::string_view achievement_id,
                     const Unlock& unlock) {
  const json::Value* achievements = registry_member(series, "achievements");
  if (achievements == nullptr || !achievements->is_array() || achievements->empty()) return false;
  if (find_series_entry(series, "achievements", achievement_id) == nullptr) return false;
  const json::Value* adapter = registry_member(series, "adapter");
  if (adapter == nullptr) return false;
  const json::Value* id = registry_member(*adapter, "id");
  if (id == nullptr || !id->is_string() || id->get_ref<const std::string&>() != unlock.adapter_id)
    return false;
  // Only an unsigned number counts, so a version written as text confirms nothing. It is compared
  // in 64 bits: cut to 32 bits, 4294967298 would wrongly equal an unlock's version 2.
  const json::Value* version = registry_member(*adapter, "version");
  return version != nullptr && version->is_number_unsigned() &&
         version->get<std::uint64_t>() == unlock.adapter_version;
}

// Absolute by the Windows rules the journal was written under, or by this
// platform's own rules.
bool is_absolute_binding(const std::filesystem::path& folder) {
  return folder.is_absolute();
}

}  // namespace

bool find_invalid_progress_source(const std::map<std::string, std::filesystem::path>& sources,
                                  const json::Value& registry) {
  for (const auto& [game_id, folder] : sources) {
    const json::Value* series = find_registry_series(registry, game_id);
    // The null test comes first because the reader check dereferences the series.
    if (series == nullptr || !series_has_progress_reader(*series) || !is_absolute_binding(folder))
      return true;
  }
  return false;
}

Result<AutomaticProgressState> load_automatic_progress(
    std::filesystem::path path, std::uint64_t now,
    std::chrono::steady_clock::time_point monotonic_now, const json::Value& registry) {
  AutomaticProgressDocument journal;
  // Without a file the default journal stays, version 1 with empty maps, which passes every check
  // below.
  if (!documents::document_absent(path)) {
    auto read = TRY(
        documents::load_local_document<AutomaticProgressDocument>(path, MAX_PROGRESS_FILE_BYTES));
    journal = std::move(read);
  }
  if (journal.version != 1 || journal.sources.size() > MAX_PROGRESS_GAMES ||
      journal.unlocked.size() > MAX_PROGRESS_GAMES)
    return fail(std::string(UNSUPPORTED_JOURNAL));
  for (auto& [game_id, unlocks] : journal.unlocked) {
    // A game with no unlocks has nothing to confirm, so its entry is accepted even if the registry
    // has no series for it.
    if (unlocks.empty()) continue;
    const json::Value* series = find_registry_series(registry, game_id);
    for (auto& [achievement_id, unlock] : unlocks) {
      if (series == nullptr || !series_confirms(*series, achievement_id, unlock) ||
          !text::is_sha256_hex(unlock.save_sha256))
        return fail(std::string(INVALID_EVIDENCE));
      // Corrected in the loaded journal only; this function writes nothing back to the file.
      unlock.detected_at = documents::clamp_stored_time(unlock.detected_at, now);
    }
  }
  if (find_invalid_progress_source(journal.sources, registry))
    return fail(std::string(INVALID_PROGRESS_SOURCE));

  AutomaticProgressState state;
  // `path` is moved only now because the load above still needed it.
  state.path = std::move(path);
  state.journal = std::move(journal);
  state.next_sync = monotonic_now;
  return state;
}

}  // namespace progress
