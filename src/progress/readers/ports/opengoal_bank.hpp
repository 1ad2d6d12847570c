#pragma once
// The pieces of an OpenGOAL save bank that tests reach directly.
#include <cstdint>

#include "progress/readers/ports/save_fields.hpp"

namespace progress::ports {

// The payload hash the games store XOR-ed with a constant in the header.
std::uint32_t opengoal_payload_hash(Bytes payload);

// The single-precision value at payload offset 16 + preview_offset, widened;
// "Invalid OpenGOAL saved progress value." when it is NaN, infinite,
// below zero (negative zero passes) or above `max`.
Result<double> read_opengoal_progress_value(Bytes payload, std::uint64_t preview_offset, float max);

}  // namespace progress::ports
