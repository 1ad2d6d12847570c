#pragma once
// Where and when the copies the library keeps no more are taken away
// (unkept_copies.hpp): apart from what made them unkept. An installation
// records its version, marks the game's removal under the same hold of the
// lock and hands the removal to a thread of its own, so its job completes,
// the next job starts and the new version plays and verifies while the old
// folders go. A start serves first and finishes what a quit or a kill cut
// short the same way.
//
// Until a removal has recorded its outcome, its mark (core::FileWork::removal)
// makes ensure_game_idle refuse the game: what would touch the copies being
// removed (an uninstall) or change the versions it compares them with and
// records its outcome in (an install, a repair, a rollback, an import over
// the entry, the entry's removal) waits. What reaches only the current
// version (a launch, a verification, a preparation, the entry's settings)
// goes on beside it (ensure_current_version_idle).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/busy_guard.hpp"
#include "core/core.hpp"
#include "library/installed_version.hpp"
#include "runtime/detached_thread.hpp"
#include "runtime/store.hpp"

namespace installation {

// One game's removal, begun under the lock: the game stays marked for as
// long as this lives.
struct BegunRemoval {
  std::shared_ptr<core::FileWorkMark> mark;
  std::string game_id;
  std::vector<library::UnkeptCopy> copies;
  std::filesystem::path games;  // the managed library folder
};

// Under the Core lock the caller holds: marks the game's removal of
// `copies`. None when there are none, or when a removal of the game runs
// already; the copies then stay marked in the library, for the next start.
std::optional<BegunRemoval> begin_removal(runtime::Core& core,
                                          const runtime::SharedStore<runtime::Core>& store,
                                          std::string_view game_id,
                                          std::vector<library::UnkeptCopy> copies);

// Without the lock: takes the copies away on a thread of its own (`start`;
// null: std::thread), or here when no thread can be started, records the
// outcome in the library and ends the mark under one hold of the lock. A
// failed save stands as the Core's warning; a removal that stops on the
// way leaves its copies marked in the library, and the next start finishes
// them.
void run_removal_apart(const runtime::SharedStore<runtime::Core>& store, BegunRemoval removal,
                       const runtime::StartThread& start = {});

// At start, once the Core is shared and before any command: begins the
// removal of every game's copies that a quit or a kill cut short, each game
// apart, so the start serves at once. A copy the launcher may not take
// (copies_being_removed) stays as recorded, named in the Core's warning.
void finish_cut_short_removals(const runtime::SharedStore<runtime::Core>& store,
                               const runtime::StartThread& start = {});

}  // namespace installation
