/*
 * Reads fields at absolute offsets, with the integer and range reads sharing one bounds check that
 * runs before any byte is loaded.
 */
#include "progress/readers/ports/save_fields.hpp"

#include <algorithm>

#include "progress/readers/save_bytes.hpp"
#include "progress/readers/save_cursor.hpp"

namespace progress::ports {

Result<Bytes> read_save_bytes_at(Bytes bytes, std::uint64_t offset, std::uint64_t count) {
  // Compares by subtraction, which cannot wrap, so the addition on the next line is known to fit
  // 64 bits.
  if (count > UINT64_MAX - offset) return fail("Save offset overflow.");
  if (offset + count > bytes.size()) return fail("Truncated game save.");
  return bytes.subspan(offset, count);
}

Result<std::uint32_t> read_save_u16_at(Bytes bytes, std::uint64_t offset) {
  return load_le16(TRY(read_save_bytes_at(bytes, offset, 2)), 0);
}

Result<std::uint32_t> read_save_u32_at(Bytes bytes, std::uint64_t offset) {
  return load_le32(TRY(read_save_bytes_at(bytes, offset, 4)), 0);
}

Result<std::string> decode_save_identity(Bytes field) {
  const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
  if (nul == field.end()) return fail("Unterminated save identity.");
  // Bytes after the first zero are ignored, even if they are not UTF-8. A leading zero byte gives
  // an empty string, not a failure.
  const auto text = field.first(static_cast<std::size_t>(nul - field.begin()));
  if (!is_strict_utf8(text)) return fail("Invalid save identity encoding.");
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace progress::ports
