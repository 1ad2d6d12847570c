#pragma once
// The last step of every progress pass: reporting unlocks to the connected
// collectibles account. It takes the Core lock by itself.
#include "commands/core_state.hpp"

namespace progress {

void run_progress_sync(const commands::SharedCore& store);

}  // namespace progress
