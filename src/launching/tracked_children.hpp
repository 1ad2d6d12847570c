#pragma once
// The started processes behind the running-game records and the running
// data preparations' extractors. A record names its process by pid; the process object itself (to
// ask whether it ended, to end it) is kept here. A pid cannot be reused while its process is held
// here unreaped, so it names exactly one child. Used only under the Core lock.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/process.hpp"

namespace launching {

// `play_start` is the launch on the play clock (platform::play_clock(),
// which counts suspended time); the record's own start instant is on the
// clock the state document reads.
void hold_tracked_child(std::unique_ptr<platform::ChildProcess> child,
                        std::chrono::steady_clock::time_point play_start);
// The held process of a record, or null when none is held under the pid.
platform::ChildProcess* tracked_child(std::uint32_t pid);
// Lets go of the process (closing what the launcher holds; it keeps running
// if it has not ended).
void release_tracked_child(std::uint32_t pid);

}  // namespace launching
