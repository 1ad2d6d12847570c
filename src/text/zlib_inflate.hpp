#pragma once
// Inflation of an in-memory zlib stream (RFC 1950) with a cap on its output.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace text {

// The stream's output, or nothing when the stream is damaged or ends before
// its end marker. Inflation stops once `cap` bytes are out, so the result
// holds at most `cap` bytes and a stream longer than it says is found without
// inflating it whole. Bytes after the end marker are ignored.
std::optional<std::vector<std::uint8_t>> inflate_zlib(std::span<const std::uint8_t> stream,
                                                      std::size_t cap);

}  // namespace text
