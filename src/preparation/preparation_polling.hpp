#pragma once
// The bookkeeping of running extractors under the Core lock: data
// preparations whose extractor ended are recorded; at shutdown every
// extractor is ended unrecorded. Run once a second by the maintenance ticker
// and once more when the main window is destroyed.
#include <chrono>
#include <string_view>

#include "core/core.hpp"
#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "runtime/result.hpp"

namespace preparation {

// How long shutdown waits for each ended extractor before it leaves the
// child to be collected in the background.
inline constexpr std::chrono::seconds EXTRACTOR_STOP_WAIT{2};
inline constexpr std::int32_t STOPPED_EXTRACTOR_EXIT_CODE = 1;

// Every preparation whose extractor has ended becomes a finished item; a
// run that ended with 0 marks the current version prepared first. `clock`
// reads the instants the preparations were started on.
void settle_preparations(runtime::Core& core, const platform::Clock& clock);

// Ends every extractor and forgets its preparation without recording it.
void stop_extractors(runtime::Core& core);

// Ends the extractor of a running preparation; the record stays, so the
// next poll finds the ended run and records it as failed.
Status cancel_preparation(runtime::Core& core, std::string_view game_id);

// Ends the child and waits at most EXTRACTOR_STOP_WAIT for it to go.
void end_extractor(platform::ChildProcess& child);

}  // namespace preparation
