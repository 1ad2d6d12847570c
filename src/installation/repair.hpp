#pragma once
// A repair downloads exactly the recorded package of the current version
// again; the normal download, staging and activation road installs it as a
// new current version, with the user's files carried over.
#include <string>
#include <string_view>

#include "core/core.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"

namespace installation {

inline constexpr std::string_view REPAIR_NEEDS_ONLINE =
    "Enable online features to repair the recorded package.";
inline constexpr std::string_view REPAIR_UNMANAGED = "This copy is managed outside lanternoak.";
inline constexpr std::string_view REPAIR_PREDATES_MANIFEST =
    "This installation predates exact-version repair. Check its release and use Repair on the "
    "release card once to upgrade the manifest.";

// With the Core locked: queues the repair download and returns the new
// job's id. The release is rebuilt from the record alone and never stored
// in the release cache.
Result<std::string> repair_installation(runtime::Core& core, std::string_view game_id,
                                        const platform::Clock& clock = platform::system_clock());

}  // namespace installation
