#pragma once
// A game process started by the launcher and tracked until it ends. The
// launching code fills it; the state document reads pid, start time and the
// start instant.
#include <chrono>
#include <cstdint>

namespace launching {

struct TrackedProcess {
  std::uint32_t pid = 0;
  std::uint64_t started_at = 0;                     // ms since the Unix epoch, at launch
  std::chrono::steady_clock::time_point started{};  // the launch on the state document's clock
  // The launch on the play clock (platform::play_clock(), which also counts
  // suspended time): play time is measured from it, and its readings mean
  // nothing against `started`.
  std::chrono::steady_clock::time_point play_started{};
  std::uint64_t booked_seconds = 0;  // play time already added to the activity
  bool counts_play_time = true;
  // The whole seconds since `started` that the state version last moved
  // for (the state document shows them).
  std::uint64_t shown_seconds = 0;
};

}  // namespace launching
