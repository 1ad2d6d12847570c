#pragma once
// Start-up load of the achievement journal, automatic-progress-v1.json.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "progress/achievement_registry.hpp"
#include "progress/automatic_progress_state.hpp"
#include "runtime/result.hpp"

namespace progress {

inline constexpr std::uint64_t MAX_PROGRESS_FILE_BYTES = 8'388'608;
inline constexpr std::size_t MAX_PROGRESS_GAMES = 100;

inline constexpr std::string_view UNSUPPORTED_JOURNAL =
    "Unsupported automatic-achievement journal. Keep a copy before repairing it.";
inline constexpr std::string_view INVALID_EVIDENCE =
    "Invalid automatic-achievement evidence record.";
inline constexpr std::string_view INVALID_PROGRESS_SOURCE = "Invalid game-progress source record.";

// True when a binding names a game whose series is missing, has no adapter
// object or no non-empty achievements list, or whose folder is not absolute.
bool find_invalid_progress_source(const std::map<std::string, std::filesystem::path>& sources,
                                  const json::Value& registry = bundled_achievement_registry());

// A missing file gives the empty journal (nothing is written). Otherwise the
// store's read with an 8 MiB limit (its texts pass through); version 1 and at
// most 100 games in each map; every unlock confirmed by the registry
// (achievement, adapter id and version, a 64-digit hexadecimal digest), with
// a detection time more than a day ahead of `now` brought back to `now`;
// then the bindings. The state starts with no status, no cache, not
// scanning, an empty cloud message, the next synchronisation at
// `monotonic_now` and a back-off of 30 s.
Result<AutomaticProgressState> load_automatic_progress(
    std::filesystem::path path, std::uint64_t now,
    std::chrono::steady_clock::time_point monotonic_now,
    const json::Value& registry = bundled_achievement_registry());

}  // namespace progress
