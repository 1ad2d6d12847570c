#pragma once
// Bounded reads over one save's bytes. Each primitive checks its length
// before it reads and moves the position only when it succeeds; its failure
// texts are reader results, passed on unchanged by every reader.
#include <cstdint>
#include <span>
#include <string>

#include "runtime/result.hpp"

namespace progress {

inline constexpr std::uint64_t MAX_SAVE_TEXT_BYTES = 1'048'576;

struct SaveCursor {
  std::span<const std::uint8_t> bytes;
  std::uint64_t position = 0;
  // Tree values read so far (documents, elements, keys): the structured
  // readers bound a save's complexity with it.
  std::uint64_t values_read = 0;

  std::uint64_t remaining() const { return position < bytes.size() ? bytes.size() - position : 0; }
};

// The next n bytes: "Save length overflow." when position + n passes 64 bits,
// "The save ends before its data is complete." when fewer remain.
Result<std::span<const std::uint8_t>> take_save_bytes(SaveCursor& cursor, std::uint64_t n);

Result<std::uint8_t> read_save_byte(SaveCursor& cursor);

// n bytes (1 to 8) as a big-endian unsigned integer.
Result<std::uint64_t> read_save_uint_be(SaveCursor& cursor, unsigned n);

// n bytes of strict UTF-8: "Save string exceeds its limit." above
// MAX_SAVE_TEXT_BYTES (before any byte is taken), "Unsupported save text
// encoding." for bytes that are not UTF-8.
Result<std::string> decode_save_text(SaveCursor& cursor, std::uint64_t n);

// A NUL-terminated text of at most `limit` bytes before its NUL, which is
// consumed too. "Invalid save string." when the position lies past the end;
// "Unterminated save string." when none of the next limit + 1 bytes is NUL.
Result<std::string> read_save_c_string(SaveCursor& cursor, std::uint64_t limit);

// True for well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool is_strict_utf8(std::span<const std::uint8_t> bytes);

}  // namespace progress
