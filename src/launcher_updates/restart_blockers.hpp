#pragma once
// What keeps the launcher from restarting into an update: a tracked game, a
// data preparation or an active download, in that order; and offline mode.
#include "commands/core_state.hpp"
#include "launcher_updates/launcher_update_state.hpp"

namespace runtime {
struct Core;
}

namespace launcher_updates {

// The caller holds the Core lock.
RestartBlockers find_restart_blocker(const runtime::Core& core);

// The probe `LauncherUpdates` keeps: locks the Core for a moment ("Library
// busy." when its lock is poisoned) and reports what find_restart_blocker
// finds.
BlockerProbe probe_restart_blockers(commands::SharedCore store);

}  // namespace launcher_updates
