/*
 * Decodes MessagePack recursively into a JSON tree. read_messagepack_value reads a marker byte and
 * either takes the value from it or reads the bytes that follow; for arrays and maps it calls
 * read_save_array and read_save_map, which call it back one level deeper for each entry. All of
 * them advance the same cursor, so the order of reads is the order of the bytes. Binary and
 * extension values are not supported and fail the read.
 */
#include "progress/readers/messagepack_reader.hpp"

#include <bit>
#include <cmath>
#include <string>
#include <unordered_set>

#include "progress/readers/save_tree_limits.hpp"

namespace progress {

namespace {

Result<json::Value> finite_number(double number) {
  // Infinities and NaN have no JSON form, so they are refused here.
  if (!std::isfinite(number)) return fail("Non-finite save number.");
  return json::Value(number);
}

// A two's-complement value of `width` bytes; non-negative values are kept as
// unsigned integers, like every other non-negative integer of the tree.
json::Value signed_value(std::uint64_t raw, unsigned width) {
  // Moves the sign bit up to bit 63, so that the shift back copies it downwards: one byte of 0xFF
  // becomes -1, while 0x7F stays 127.
  const unsigned shift = 64 - 8 * width;
  const auto n = static_cast<std::int64_t>(raw << shift) >> shift;
  return n >= 0 ? json::Value(static_cast<std::uint64_t>(n)) : json::Value(n);
}

}  // namespace

Result<json::Value> read_save_text_value(SaveCursor& cursor, std::uint64_t n) {
  return json::Value(TRY(decode_save_text(cursor, n)));
}

Result<json::Value> read_save_array(SaveCursor& cursor, std::uint64_t count, std::uint64_t depth) {
  // The count comes from the file and can be as high as a 32-bit number, so it is tested before
  // the loop.
  if (count > MAX_SAVE_CONTAINER_ENTRIES) return fail("Save array is too large.");
  json::Value array = json::Value::array();
  for (std::uint64_t i = 0; i < count; ++i)
    array.push_back(TRY(read_messagepack_value(cursor, depth + 1)));
  return array;
}

Result<json::Value> read_save_map(SaveCursor& cursor, std::uint64_t count, std::uint64_t depth) {
  if (count > MAX_SAVE_CONTAINER_ENTRIES) return fail("Save map is too large.");
  json::Value map = json::Value::object();
  std::unordered_set<std::string> keys;
  for (std::uint64_t i = 0; i < count; ++i) {
    // A key is read like any other value, so it goes through count_tree_value too, before its kind
    // is checked.
    auto key = TRY(read_messagepack_value(cursor, depth + 1));
    if (!key.is_string()) return fail("Save map keys must be strings.");
    // Refers into key, which lives until the end of this iteration and so outlasts the reading of
    // the value.
    auto& text = key.get_ref<std::string&>();
    if (!keys.insert(text).second) return fail("Duplicate save map key.");
    json::append_member(map, text, TRY(read_messagepack_value(cursor, depth + 1)));
  }
  return map;
}

Result<json::Value> read_messagepack_value(SaveCursor& cursor, std::uint64_t depth) {
  TRY(count_tree_value(cursor, depth));
  const std::uint8_t marker = TRY(read_save_byte(cursor));
  // The order of these tests matters, as each upper bound relies on the lower ranges having
  // returned. The low bits hold the size: 0x83 is a map of 3 pairs, 0x92 an array of 2 and 0xA5 a
  // text of 5 bytes.
  if (marker <= 0x7F) return json::Value(std::uint64_t{marker});
  if (marker <= 0x8F) return read_save_map(cursor, marker & 0x0F, depth);
  if (marker <= 0x9F) return read_save_array(cursor, marker & 0x0F, depth);
  if (marker <= 0xBF) return read_save_text_value(cursor, marker & 0x1F);
  // These markers are themselves the numbers -32 (0xE0) to -1 (0xFF), so the signed kind is right
  // here.
  if (marker >= 0xE0) return json::Value(std::int64_t{static_cast<std::int8_t>(marker)});
  switch (marker) {
    case 0xC0:
      return json::Value(nullptr);
    case 0xC2:
    case 0xC3:
      return json::Value(marker == 0xC3);
    case 0xCA:
      return finite_number(
          std::bit_cast<float>(static_cast<std::uint32_t>(TRY(read_save_uint_be(cursor, 4)))));
    case 0xCB:
      return finite_number(std::bit_cast<double>(TRY(read_save_uint_be(cursor, 8))));
    case 0xCC:
    case 0xCD:
    case 0xCE:
    case 0xCF:
      // The distance from 0xCC gives the width, 1, 2, 4 or 8 bytes: 0xCE is 1 << 2, so 4.
      return json::Value(TRY(read_save_uint_be(cursor, 1u << (marker - 0xCC))));
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3: {
      const unsigned width = 1u << (marker - 0xD0);
      return signed_value(TRY(read_save_uint_be(cursor, width)), width);
    }
    case 0xD9:
    case 0xDA:
    case 0xDB:
      // Here the bytes hold the text's length, not its content: 0xDA has a 2-byte length.
      return read_save_text_value(cursor, TRY(read_save_uint_be(cursor, 1u << (marker - 0xD9))));
    case 0xDC:
    case 0xDD:
      return read_save_array(cursor, TRY(read_save_uint_be(cursor, marker == 0xDC ? 2 : 4)), depth);
    case 0xDE:
    case 0xDF:
      return read_save_map(cursor, TRY(read_save_uint_be(cursor, marker == 0xDE ? 2 : 4)), depth);
    default:
      return fail("Unsupported MessagePack save value.");
  }
}

Result<json::Value> read_messagepack_save(std::span<const std::uint8_t> bytes) {
  SaveCursor cursor{.bytes = bytes};
  auto value = TRY(read_messagepack_value(cursor, 0));
  // The root value must use up the input, so a file with anything after it is refused.
  if (cursor.position != bytes.size()) return fail("Unexpected trailing MessagePack data.");
  return value;
}

}  // namespace progress
