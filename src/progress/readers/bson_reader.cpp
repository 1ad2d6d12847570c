/*
 * Parses BSON recursively from one shared cursor into a JSON tree. read_bson_save starts the root
 * at depth 0; read_bson_document takes the length, then loops over the elements up to the
 * terminator, and read_element_value decodes each value, calling back for nested documents and
 * arrays. The first failure ends the whole read, so no partial tree is returned.
 */
#include "progress/readers/bson_reader.hpp"

#include <bit>
#include <cmath>
#include <string>
#include <unordered_set>

#include "progress/readers/save_bytes.hpp"
#include "progress/readers/save_tree_limits.hpp"

namespace progress {

namespace {

constexpr std::uint64_t MAX_BSON_KEY_BYTES = 1'024;

Result<std::uint64_t> read_le(SaveCursor& cursor, std::size_t width) {
  const auto bytes = TRY(take_save_bytes(cursor, width));
  return width == 4 ? load_le32(bytes, 0) : load_le64(bytes, 0);
}

json::Value integer_value(std::int64_t n) {
  // Non-negative numbers take the unsigned kind because read_json_int_in_range accepts no other.
  return n >= 0 ? json::Value(static_cast<std::uint64_t>(n)) : json::Value(n);
}

Result<json::Value> read_bson_string(SaveCursor& cursor) {
  const auto length = TRY(read_le(cursor, 4));
  // The length counts the closing zero byte, so "abc" is stored with 4. A length of 0 would wrap
  // in the subtraction below.
  if (length == 0) return fail("Invalid BSON string.");
  auto text = TRY(decode_save_text(cursor, length - 1));
  if (TRY(read_save_byte(cursor)) != 0) return fail("Unterminated BSON string.");
  return json::Value(std::move(text));
}

Result<json::Value> read_element_value(SaveCursor& cursor, std::uint8_t type, std::uint64_t depth) {
  switch (type) {
    case 0x01: {
      const double number = std::bit_cast<double>(TRY(read_le(cursor, 8)));
      if (!std::isfinite(number)) return fail("Non-finite BSON number.");
      return json::Value(number);
    }
    case 0x02:
      return read_bson_string(cursor);
    case 0x03:
      return read_bson_document(cursor, depth + 1, false);
    case 0x04:
      return read_bson_document(cursor, depth + 1, true);
    case 0x08: {
      const std::uint8_t flag = TRY(read_save_byte(cursor));
      if (flag > 1) return fail("Invalid BSON boolean.");
      return json::Value(flag == 1);
    }
    case 0x0A:
      return json::Value(nullptr);
    case 0x10:
      // Narrowing to 32 bits first keeps the sign: 0xFFFFFFFF becomes -1, not 4294967295.
      return integer_value(static_cast<std::int32_t>(TRY(read_le(cursor, 4))));
    case 0x12:
      return integer_value(static_cast<std::int64_t>(TRY(read_le(cursor, 8))));
    default:
      return fail("Unsupported BSON save field type.");
  }
}

}  // namespace

Result<json::Value> read_bson_document(SaveCursor& cursor, std::uint64_t depth, bool as_array) {
  TRY(count_tree_value(cursor, depth));
  const std::uint64_t start = cursor.position;
  const auto length = TRY(read_le(cursor, 4));
  if (length < 5 || length > MAX_BSON_DOCUMENT_BYTES) return fail("Invalid BSON save length.");
  // The first test keeps the subtraction in the second from wrapping. The length includes its own
  // four bytes, hence start and not the current position.
  if (length > cursor.bytes.size() || start > cursor.bytes.size() - length)
    return fail("Truncated BSON save.");
  // With start 0 and length 5 this is 4, just after the length field, so the loop is skipped and
  // the document is empty.
  const std::uint64_t terminator = start + length - 1;
  json::Value result = as_array ? json::Value::array() : json::Value::object();
  std::unordered_set<std::string> keys;
  while (cursor.position < terminator) {
    TRY(count_tree_value(cursor, depth + 1));
    const std::uint8_t type = TRY(read_save_byte(cursor));
    auto key = TRY(read_save_c_string(cursor, MAX_BSON_KEY_BYTES));
    auto value = TRY(read_element_value(cursor, type, depth));
    // A string or nested document can have a plausible length of its own and still run past its
    // parent's end; stopping exactly at the terminator is fine.
    if (cursor.position > terminator) return fail("BSON value crosses its document boundary.");
    if (as_array) {
      // Array keys must be "0", "1", "2" and so on, equal to the number of elements read so far.
      if (key != std::to_string(result.size())) return fail("Invalid BSON array order.");
      result.push_back(std::move(value));
    } else {
      if (!keys.insert(key).second) return fail("Duplicate BSON save key.");
      json::append_member(result, key, std::move(value));
    }
  }
  if (TRY(read_save_byte(cursor)) != 0) return fail("Invalid BSON document terminator.");
  return result;
}

Result<json::Value> read_bson_save(std::span<const std::uint8_t> bytes) {
  SaveCursor cursor{.bytes = bytes};
  auto document = TRY(read_bson_document(cursor, 0, false));
  if (cursor.position != bytes.size()) return fail("Trailing BSON save bytes.");
  return document;
}

}  // namespace progress
