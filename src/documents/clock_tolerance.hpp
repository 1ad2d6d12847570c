#pragma once
// Times taken from the clock may lie a little in the future: the user's clock
// can be set back between two runs. New input is held to one day ahead of
// now; a stored time beyond that is not a reason to refuse a whole document
// (the user would be locked out after correcting a clock that ran ahead), so
// loaders bring it back to now instead.
#include <cstdint>

namespace documents {

inline constexpr std::uint64_t CLOCK_TOLERANCE_MS = 86'400'000;

// True when `time` is at most one day after `now` (equality passes).
bool within_clock_tolerance(std::uint64_t time, std::uint64_t now);

// `time`, or `now` when `time` lies more than one day after `now`.
std::uint64_t clamp_stored_time(std::uint64_t time, std::uint64_t now);

}  // namespace documents
