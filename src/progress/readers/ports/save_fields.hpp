#pragma once
// Checked reads at fixed offsets, shared by the port save readers. Offsets
// and counts add in 64 bits.
#include <cstdint>
#include <span>
#include <string>

#include "runtime/result.hpp"

namespace progress::ports {

using Bytes = std::span<const std::uint8_t>;

// The `count` bytes at `offset`: "Save offset overflow." when the sum
// overflows, "Truncated game save." when the range ends past the bytes.
Result<Bytes> read_save_bytes_at(Bytes bytes, std::uint64_t offset, std::uint64_t count);

// Little-endian values at `offset`, or the failure of read_save_bytes_at.
Result<std::uint32_t> read_save_u16_at(Bytes bytes, std::uint64_t offset);
Result<std::uint32_t> read_save_u32_at(Bytes bytes, std::uint64_t offset);

// The text before the first zero byte of a fixed-width field: "Unterminated
// save identity." without a zero byte, "Invalid save identity encoding."
// when the text is not UTF-8.
Result<std::string> decode_save_identity(Bytes field);

}  // namespace progress::ports
