/*
 * Implements forward reads over a save, where every advance goes through one bounds-checked take.
 * Integers and texts are built on that take, so they share its failure texts, and a failed read
 * leaves the position where it was.
 */
#include "progress/readers/save_cursor.hpp"

#include <algorithm>
#include <string_view>

#include "json/text_scan.hpp"

namespace progress {

namespace {

constexpr std::string_view LENGTH_OVERFLOW = "Save length overflow.";
constexpr std::string_view TRUNCATED = "The save ends before its data is complete.";

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool is_strict_utf8(std::span<const std::uint8_t> bytes) {
  const std::string_view text = as_text(bytes);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = json::utf8_sequence_length(text, i);
    // Zero marks a malformed sequence; it must end the loop here, as adding it would never
    // advance.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

Result<std::span<const std::uint8_t>> take_save_bytes(SaveCursor& cursor, std::uint64_t n) {
  if (n > UINT64_MAX - cursor.position) return fail(std::string(LENGTH_OVERFLOW));
  if (cursor.position + n > cursor.bytes.size()) return fail(std::string(TRUNCATED));
  auto taken = cursor.bytes.subspan(cursor.position, n);
  cursor.position += n;
  return taken;
}

Result<std::uint8_t> read_save_byte(SaveCursor& cursor) {
  return TRY(take_save_bytes(cursor, 1))[0];
}

Result<std::uint64_t> read_save_uint_be(SaveCursor& cursor, unsigned n) {
  std::uint64_t value = 0;
  // The first byte ends up highest: 0x01 then 0x02 gives 0x0102, or 258.
  for (std::uint8_t byte : TRY(take_save_bytes(cursor, n))) value = value << 8 | byte;
  return value;
}

Result<std::string> decode_save_text(SaveCursor& cursor, std::uint64_t n) {
  if (n > MAX_SAVE_TEXT_BYTES) return fail("Save string exceeds its limit.");
  const std::uint64_t start = cursor.position;
  const auto bytes = TRY(take_save_bytes(cursor, n));
  if (!is_strict_utf8(bytes)) {
    // The take has already moved the position, so it is put back to keep a failed decode from
    // consuming bytes.
    cursor.position = start;
    return fail("Unsupported save text encoding.");
  }
  return std::string(as_text(bytes));
}

Result<std::string> read_save_c_string(SaveCursor& cursor, std::uint64_t limit) {
  if (cursor.position > cursor.bytes.size()) return fail("Invalid save string.");
  // The extra byte leaves room for the NUL: with a limit of 512, a text of 512 bytes passes if
  // byte 513 is zero. At the end of the data the window is empty and the text counts as
  // unterminated.
  const std::uint64_t window = std::min(cursor.remaining(), limit + 1);
  const auto* first = cursor.bytes.data() + cursor.position;
  const auto* nul = std::find(first, first + window, std::uint8_t{0});
  if (nul == first + window) return fail("Unterminated save string.");
  auto text = TRY(decode_save_text(cursor, static_cast<std::uint64_t>(nul - first)));
  TRY(take_save_bytes(cursor, 1));  // the terminator, found inside the bytes above
  return text;
}

}  // namespace progress
