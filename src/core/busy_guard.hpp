#pragma once
// The guard of every command that changes, starts or removes a game's files:
// it refuses while the game is being prepared, played or downloaded. The
// caller holds the Core lock; the guard only reads.
#include <string_view>

#include "core/core.hpp"
#include "runtime/result.hpp"

namespace runtime {

inline constexpr std::string_view PREPARATION_RUNNING =
    "Wait for original-data preparation to finish, or cancel it first.";
inline constexpr std::string_view GAME_RUNNING =
    "Close the tracked game before changing its files.";
inline constexpr std::string_view DOWNLOAD_ACTIVE = "Finish or cancel this game's download first.";

// True when a job of the game is not finished. Unlike a backup import, which
// waits only for downloads in progress, a paused job counts: resuming it
// would write the game's files.
bool game_has_unfinished_download(const downloads::DownloadQueue& queue, std::string_view game_id);

// Checked in this order: a running preparation, a tracked game process, an
// active download.
Status ensure_game_idle(const runtime::Core& core, std::string_view game_id);

}  // namespace runtime
