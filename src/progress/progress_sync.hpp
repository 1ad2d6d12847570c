#pragma once
// The last step of every progress pass: reporting unlocks to the connected
// collectibles account, at most SYNC_BATCH_LIMIT per pass, with a doubling
// wait after failures. It takes the Core lock by itself, never across the
// request, and sends one batch at a time: a pass that finds a batch in
// flight leaves everything as it is.
#include <functional>
#include <optional>
#include <string>

#include "commands/core_state.hpp"
#include "json/value.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"

namespace progress {

// One request to the collectibles account: the action, its data and the
// session's token.
using CollectiblesSend = std::function<Result<json::Value>(
    const std::string& action, const json::Value& data, const std::optional<std::string>& token)>;

// The hub registers its request from its register function, as a subsystem
// registers a command, so the progress, which the hub reads, does not depend
// on it: the kind of runtime::Registry's list of them (one is registered).
struct CollectiblesSends {
  using Entry = CollectiblesSend;
};

struct ProgressSyncServices {
  // Its monotonic reading dates the session (platform::play_clock()).
  const platform::Clock* clock = nullptr;
  CollectiblesSend send;
};
// The play clock and the registered request.
ProgressSyncServices default_progress_sync_services();

void run_progress_sync(const commands::SharedCore& store,
                       const ProgressSyncServices& services = default_progress_sync_services());

}  // namespace progress
