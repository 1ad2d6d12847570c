#pragma once
// One progress pass over every game of the achievement registry: find each
// game's save files, read them (through the cache), evaluate the rules,
// record new unlocks in the journal and leave a status per game for the page.
//
// The Core lock is held twice, briefly: to take what the pass needs (the
// library copies, the bindings, the save-read cache) and to store what it
// found. The `scanning` flag between the two keeps passes from overlapping.
#include <chrono>
#include <cstdint>

#include "commands/core_state.hpp"
#include "platform/clock.hpp"
#include "platform/fs.hpp"
#include "platform/paths.hpp"
#include "progress/save_file_read.hpp"

namespace progress {

inline constexpr std::chrono::seconds PROGRESS_INTERVAL{5};

inline constexpr std::string_view PROGRESS_CHECK_INTERRUPTED = "Progress check was interrupted.";

// What a pass works with; tests hand in their own.
struct ProgressCheckServices {
  SaveReader reader = read_save_progress;
  platform::FileSystem* files = &platform::local_file_system();
  const platform::Environment* environment = &platform::process_environment();
  const platform::Clock* clock = &platform::system_clock();
  // When set, the time the pass holds the Core lock is added to it.
  std::chrono::nanoseconds* lock_time = nullptr;
};

enum class PassOutcome {
  ran,
  already_running,  // another pass held the `scanning` flag
  library_busy,     // the Core lock is poisoned
};

// One pass; returns at once, doing nothing, when the lock is poisoned or
// another pass runs. A pass whose bindings changed while it ran stores
// neither statuses nor unlocks. An exception in the unlocked part clears the
// flag and gives the cache back before it goes on to the caller.
PassOutcome run_progress_check(const commands::SharedCore& store,
                               const ProgressCheckServices& services = {});

// The pass a command asks for: when another one runs, waits for it to end and
// then runs its own, so the command replies after a pass that saw its change.
void progress_check_blocking(const commands::SharedCore& store,
                             const ProgressCheckServices& services = {});

}  // namespace progress
