#pragma once
// The started processes behind the running-game records and the running
// data preparations' extractors. A record names its process by pid; the process object itself (to
// ask whether it ended, to end it) is kept here. A pid cannot be reused while its process is held
// here unreaped, so it names exactly one child. Used only under the Core lock.
#include <cstdint>
#include <memory>

#include "platform/process.hpp"

namespace launching {

void hold_tracked_child(std::unique_ptr<platform::ChildProcess> child);
// The held process of a record, or null when none is held under the pid.
platform::ChildProcess* tracked_child(std::uint32_t pid);
// Lets go of the process (closing what the launcher holds; it keeps running
// if it has not ended).
void release_tracked_child(std::uint32_t pid);

}  // namespace launching
