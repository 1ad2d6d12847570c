#pragma once
// A running data preparation of a game's original data: the extractor
// process and when it started. The preparation code fills it.
#include <chrono>
#include <cstdint>

namespace preparation {

struct PreparationJob {
  std::uint32_t pid = 0;
  std::chrono::steady_clock::time_point started{};
  // The whole seconds since `started` that the state version last moved
  // for (the state document shows them).
  std::uint64_t shown_seconds = 0;
};

}  // namespace preparation
