#pragma once
// The wall clock in the unit every stored time stamp uses.
#include <cstdint>

#include "platform/clock.hpp"

namespace documents {

// Milliseconds since the Unix epoch, rounded down; 0 before 1970.
std::uint64_t now_unix_millis(const platform::Clock& clock = platform::system_clock());

}  // namespace documents
