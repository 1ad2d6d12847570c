#include "progress/progress_sync.hpp"

#include <utility>

#include "core/community_token.hpp"
#include "core/core.hpp"
#include "core/offline_mode.hpp"
#include "platform/play_clock.hpp"
#include "progress/progress_observations.hpp"
#include "runtime/registry.hpp"

namespace progress {
namespace {

// Clears the in-flight mark however the step ends. With the lock poisoned
// there is nothing to clear: every later pass ends before reading the mark.
class InFlightMark {
 public:
  explicit InFlightMark(const commands::SharedCore& store) : store_(store) {}
  InFlightMark(const InFlightMark&) = delete;
  InFlightMark& operator=(const InFlightMark&) = delete;
  ~InFlightMark() {
    (void)store_->with_lock(
        [](runtime::Core& core) { core.automatic_progress.sync_in_flight = false; });
  }

 private:
  const commands::SharedCore& store_;
};

struct Batch {
  std::vector<std::string> keys;
  json::Value body;
  std::string token;
};

// Under the lock: the batch to send now, or none (and then nothing changed).
std::optional<Batch> take_batch(runtime::Core& core, std::chrono::steady_clock::time_point now) {
  auto& state = core.automatic_progress;
  const std::string* token = core::live_session_token(core, now);
  if (core::offline_mode(core) || state.sync_in_flight || now < *state.next_sync || !token)
    return std::nullopt;
  auto unsynced =
      filter_unsynced_observations(collect_progress_observations(state.journal),
                                   account_key(*token), state.synced_keys, SYNC_BATCH_LIMIT);
  if (unsynced.observations.empty()) return std::nullopt;
  state.sync_in_flight = true;
  return Batch{
      std::move(unsynced.keys),
      json::Value::object({{"observations", json::Value(std::move(unsynced.observations))}}),
      *token};
}

void record_outcome(AutomaticProgressState& state, bool synced, std::vector<std::string> keys,
                    std::chrono::steady_clock::time_point now) {
  if (synced) {
    state.synced_keys.edit().insert(std::make_move_iterator(keys.begin()),
                                    std::make_move_iterator(keys.end()));
    state.cloud_message = std::string(CLOUD_SYNCED_MESSAGE);
    state.sync_backoff_seconds = SYNC_BACKOFF_START_SECS;
    state.next_sync = now;
  } else {
    state.cloud_message = std::string(CLOUD_RETRY_MESSAGE);
    state.next_sync = now + std::chrono::seconds(*state.sync_backoff_seconds);
    state.sync_backoff_seconds = next_sync_backoff(state.sync_backoff_seconds);
  }
}

}  // namespace

ProgressSyncServices default_progress_sync_services() {
  const auto& sends = runtime::Registry::process().entries<CollectiblesSends>();
  return {&platform::play_clock(), sends.empty() ? CollectiblesSend{} : sends.back()};
}

void run_progress_sync(const commands::SharedCore& store, const ProgressSyncServices& services) {
  const auto take = [&](runtime::Core& core) {
    return take_batch(core, services.clock->monotonic_now());
  };
  // Busy, or nothing to send now: either way no batch.
  auto batch = store->with_lock(take).value_or(std::nullopt);
  if (!batch) return;
  const InFlightMark mark(store);
  // Any failure counts alike; its text is not shown (the page sees cloudMessage).
  const bool synced = services.send("progress-sync", batch->body, batch->token).has_value();
  (void)store->with_lock([&](runtime::Core& core) {
    record_outcome(core.automatic_progress, synced, std::move(batch->keys),
                   services.clock->monotonic_now());
  });
}

}  // namespace progress
