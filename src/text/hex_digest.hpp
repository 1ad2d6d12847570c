#pragma once
// SHA-256 digests as text. The system writes 64 lower-case hexadecimal digits;
// stored digests may carry upper-case digits (older files, hand edits), so
// checks accept either case and comparisons ignore it.
#include <cstddef>
#include <string_view>

namespace text {

inline constexpr std::size_t SHA256_HEX_LENGTH = 64;

// Exactly 64 characters, each 0-9, a-f or A-F.
bool is_sha256_hex(std::string_view text);

// Equal texts when ASCII letter case is ignored (for hexadecimal digests).
bool same_digest(std::string_view a, std::string_view b);

}  // namespace text
