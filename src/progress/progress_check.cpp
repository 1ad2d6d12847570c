#include "progress/progress_check.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/core.hpp"
#include "core/library_games.hpp"
#include "documents/document_store.hpp"
#include "documents/unix_millis.hpp"
#include "progress/achievement_registry.hpp"
#include "progress/automatic_progress_loading.hpp"
#include "progress/progress_rules.hpp"
#include "progress/progress_sync.hpp"
#include "progress/save_folder_scan.hpp"
#include "progress/save_roots.hpp"

namespace progress {
namespace {

namespace fs = std::filesystem;

// What the pass takes from the Core, under the lock, before it reads.
struct PassInputs {
  std::map<std::string, core::LibraryCopy> copies;  // registry games in the library
  std::map<std::string, fs::path> sources;          // the bindings, compared again at the end
  SaveReadCache cache;                              // owned by the pass until it ends
};

struct NewUnlock {
  std::string game_id;
  std::string achievement_id;
  Unlock unlock;
};

struct PassResults {
  std::map<std::string, ProgressStatus> status;
  std::vector<NewUnlock> unlocks;
};

// Passes that have ended, so a command can wait for the running one.
struct PassEnds {
  std::mutex mutex;
  std::condition_variable ended;
  std::uint64_t count = 0;
};

PassEnds& pass_ends() {
  static PassEnds ends;
  return ends;
}

std::uint64_t ended_passes() {
  std::lock_guard lock(pass_ends().mutex);
  return pass_ends().count;
}

void wait_for_pass_end_after(std::uint64_t seen) {
  std::unique_lock lock(pass_ends().mutex);
  pass_ends().ended.wait(lock, [&] { return pass_ends().count != seen; });
}

// Announces the end of a pass however it ends.
struct PassEndNotice {
  PassEndNotice() = default;
  PassEndNotice(const PassEndNotice&) = delete;
  PassEndNotice& operator=(const PassEndNotice&) = delete;
  ~PassEndNotice() {
    {
      std::lock_guard lock(pass_ends().mutex);
      ++pass_ends().count;
    }
    pass_ends().ended.notify_all();
  }
};

const std::string* text_member(const json::Value& object, std::string_view key) {
  const json::Value* value = registry_member(object, key);
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// Step one, under the lock: the flag, the copies and the cache; none when
// another pass runs.
std::optional<PassInputs> begin_pass(runtime::Core& core) {
  auto& state = core.automatic_progress;
  if (state.scanning) return std::nullopt;
  state.scanning = true;
  PassInputs inputs;
  inputs.sources = state.journal->sources;
  const json::Value* series = registry_member(bundled_achievement_registry(), "series");
  if (series != nullptr && series->is_array())
    for (const auto& entry : *series)
      if (const auto* game_id = text_member(entry, "gameId"))
        if (auto copy = core::library_copy(core, *game_id))
          inputs.copies.emplace(*game_id, std::move(*copy));
  inputs.cache = std::exchange(state.save_read_cache, {});
  return inputs;
}

std::vector<std::string> string_patterns(const json::Value& adapter) {
  std::vector<std::string> patterns;
  const json::Value* list = registry_member(adapter, "patterns");
  if (list != nullptr && list->is_array())
    for (const auto& item : *list)
      if (item.is_string()) patterns.push_back(item.get<std::string>());
  return patterns;
}

// The adapter's version as the journal records it (1 in every series).
std::uint32_t adapter_version(const json::Value& adapter) {
  const auto version = non_negative_integer(registry_member(adapter, "version"));
  return version && *version <= UINT32_MAX ? static_cast<std::uint32_t>(*version) : 1;
}

std::string game_message(const std::vector<std::string>& errors, std::uint64_t found,
                               std::uint64_t valid) {
  if (found == 0) return std::string(WAITING_FOR_SAVES_MESSAGE);
  if (valid >= 1) return tracking_message(valid);
  return errors.empty() ? std::string(NO_PROGRESS_MESSAGE) : errors.front();
}

// One valid file against every achievement of its game: the best progress
// towards each goal, and an unlock for each rule a kept profile meets.
void apply_profiles(const std::string& game_id, const json::Value& achievements,
                    std::uint32_t version,
                    const std::vector<ProgressProfile>& kept, const SaveReadRecord& record,
                    const ProgressCheckServices& services, ProgressStatus& status,
                    std::vector<NewUnlock>& unlocks) {
  for (const auto& achievement : achievements) {
    const std::string* id = text_member(achievement, "id");
    const json::Value* rule = registry_member(achievement, "rule");
    const std::string* metric = rule ? text_member(*rule, "metric") : nullptr;
    if (metric == nullptr) continue;
    if (id != nullptr) {
      const auto first = std::ranges::find_if(
          kept, [&](const ProgressProfile& p) { return p.contains(*metric); });
      auto& goal = status.goal_progress[*id];  // an absent entry starts at 0
      if (first != kept.end()) {
        const auto rest = std::span(kept).subspan(
            static_cast<std::size_t>(first - kept.begin()) + 1);
        goal = std::max(goal, best_goal_progress(rest, *metric, achievement,
                                                 goal_value(achievement, first->at(*metric))));
      }
    }
    for (const auto& profile : kept) {
      const auto value = profile.find(*metric);
      if (value == profile.end() || !rule_holds(*rule, value->second)) continue;
      if (id != nullptr)
        unlocks.push_back({game_id, *id,
                           Unlock{documents::now_unix_millis(*services.clock), record.reader_id,
                                  version, record.sha256}});
      break;
    }
  }
}

// One game: its save roots, the files found there, each read and judged,
// and the status the page shows for it.
ProgressStatus check_game(const std::string& game_id, const json::Value& series,
                          const json::Value& adapter, const std::string& reader_id,
                          const std::optional<core::LibraryCopy>& copy,
                          const std::optional<fs::path>& binding, SaveReadCache& cache,
                          const ProgressCheckServices& services, std::vector<NewUnlock>& unlocks) {
  const auto roots = resolve_save_roots(game_id, adapter, copy, binding, *services.environment);
  if (roots.needs_binding) {
    ProgressStatus status;
    status.checked_at = documents::now_unix_millis(*services.clock);
    status.message = std::string(BIND_SAVE_FOLDER_MESSAGE);
    return status;
  }
  const auto patterns = string_patterns(adapter);
  MatchedFiles found;
  for (const auto& root : roots.roots) {
    std::uint64_t visited = 0;
    scan_save_folder(*services.files, root, patterns, found, 0, visited);
  }

  ProgressStatus status;
  status.checked_at = documents::now_unix_millis(*services.clock);
  status.files_found = found.size();
  status.source = binding;
  std::vector<std::string> errors;
  const json::Value& achievements = *registry_member(series, "achievements");
  for (const auto& path : found) {
    auto record = read_save_file(*services.files, path, reader_id, cache, services.reader);
    if (!record) {
      errors.push_back(std::move(record.error()));
      continue;
    }
    if (!(*record)->result) {
      errors.push_back((*record)->result.error());
      continue;
    }
    const auto kept = filter_profiles_by_game_version(*(*record)->result, adapter);
    if (kept.empty()) {
      errors.emplace_back(SAVE_NOT_FOR_THIS_GAME);
      continue;
    }
    ++status.valid_files;
    apply_profiles(game_id, achievements, adapter_version(adapter), kept, **record, services, status, unlocks);
  }
  status.message = game_message(errors, status.files_found, status.valid_files);
  return status;
}

// Every series of the registry with a copy or a bound folder, with no lock
// held.
PassResults check_games(PassInputs& inputs, const ProgressCheckServices& services) {
  PassResults results;
  const json::Value& registry = bundled_achievement_registry();
  const json::Value* series_list = registry_member(registry, "series");
  if (series_list == nullptr || !series_list->is_array()) return results;
  for (const auto& element : *series_list) {
    const std::string* game_id = text_member(element, "gameId");
    if (game_id == nullptr) continue;
    const json::Value* series = find_registry_series(registry, *game_id);
    if (series == nullptr || !series_has_progress_reader(*series)) continue;
    const auto copy = inputs.copies.find(*game_id);
    const auto binding = inputs.sources.find(*game_id);
    if (copy == inputs.copies.end() && binding == inputs.sources.end()) continue;
    const json::Value& adapter = *registry_member(*series, "adapter");
    const std::string* reader_id = text_member(adapter, "id");
    if (reader_id == nullptr) continue;
    results.status[*game_id] = check_game(
        *game_id, *series, adapter, *reader_id,
        copy == inputs.copies.end() ? std::nullopt : std::optional(copy->second),
        binding == inputs.sources.end() ? std::nullopt : std::optional(binding->second),
        inputs.cache, services, results.unlocks);
  }
  return results;
}

// What the pass found, stored under the lock.
void store_results(runtime::Core& core, PassInputs& inputs, PassResults& results,
                   const ProgressCheckServices& services) {
  auto& state = core.automatic_progress;
  state.scanning = false;
  state.save_read_cache = std::move(inputs.cache);
  // A folder was bound or unbound meanwhile: what this pass saw may be stale.
  if (state.journal->sources != inputs.sources) return;
  // Most passes find nothing new: the journal is copied only when they do.
  const auto is_new = [&](const NewUnlock& found) {
    const auto game = state.journal->unlocked.find(found.game_id);
    return game == state.journal->unlocked.end() || !game->second.contains(found.achievement_id);
  };
  if (std::ranges::any_of(results.unlocks, is_new)) {
    AutomaticProgressDocument journal = state.journal;
    // An existing unlock is never replaced: the first file in path order
    // that proved an achievement stays its evidence.
    for (auto& found : results.unlocks)
      journal.unlocked[found.game_id].emplace(found.achievement_id, std::move(found.unlock));
    auto room = state.journal.reserve();
    if (auto saved = documents::save_local_document(state.path, journal, MAX_PROGRESS_FILE_BYTES,
                                                    *services.files))
      state.journal.commit(std::move(room), std::move(journal));
    else
      core.warning = std::move(saved.error());
  }
  // A pass that found what the last one did keeps the document and its
  // generation: the page's poll then answers with the reply already written
  // instead of writing megabytes again every pass.
  if (*state.status != results.status) state.status = std::move(results.status);
}

// Adds the time from its making to its end to the services' lock time.
class LockTimer {
 public:
  explicit LockTimer(std::chrono::nanoseconds* total)
      : total_(total), start_(std::chrono::steady_clock::now()) {}
  LockTimer(const LockTimer&) = delete;
  LockTimer& operator=(const LockTimer&) = delete;
  ~LockTimer() {
    if (total_) *total_ += std::chrono::steady_clock::now() - start_;
  }

 private:
  std::chrono::nanoseconds* total_;
  std::chrono::steady_clock::time_point start_;
};

// Gives the flag and the cache back after an exception in the unlocked part,
// or in storing the results (which then left the Core as it found it, the
// flag set).
void abandon_pass(const commands::SharedCore& store, PassInputs& inputs) {
  (void)store->with_lock([&](runtime::Core& core) {
    core.automatic_progress.scanning = false;
    core.automatic_progress.save_read_cache = std::move(inputs.cache);
  });
}

}  // namespace

PassOutcome run_progress_check(const commands::SharedCore& store,
                               const ProgressCheckServices& services) {
  auto begun = store->with_lock([&](runtime::Core& core) {
    const LockTimer timer(services.lock_time);
    return begin_pass(core);
  });
  if (!begun) return PassOutcome::library_busy;
  std::optional<PassInputs>& started = *begun;
  if (!started) return PassOutcome::already_running;
  PassInputs inputs = std::move(*started);
  const PassEndNotice notice;
  PassResults results;
  try {
    results = check_games(inputs, services);
    const auto stored = store->with_lock([&](runtime::Core& core) {
      const LockTimer timer(services.lock_time);
      store_results(core, inputs, results, services);
    });
    if (!stored) return PassOutcome::ran;
  } catch (...) {
    abandon_pass(store, inputs);
    throw;
  }
  run_progress_sync(store);
  return PassOutcome::ran;
}

void progress_check_blocking(const commands::SharedCore& store,
                             const ProgressCheckServices& services) {
  for (;;) {
    const auto seen = ended_passes();
    if (run_progress_check(store, services) != PassOutcome::already_running) return;
    wait_for_pass_end_after(seen);
  }
}

}  // namespace progress
