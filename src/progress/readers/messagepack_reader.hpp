#pragma once
// The subset of MessagePack that game saves use, read into a JSON value:
// integers, floats, nil, booleans, strings, arrays and maps with string keys.
// Binary and extension values fail the whole read.
#include <cstdint>
#include <span>

#include "json/value.hpp"
#include "progress/readers/save_cursor.hpp"

namespace progress {

inline constexpr std::uint64_t MAX_SAVE_CONTAINER_ENTRIES = 20'000;

// One MessagePack value that fills the bytes exactly.
Result<json::Value> read_messagepack_save(std::span<const std::uint8_t> bytes);

Result<json::Value> read_messagepack_value(SaveCursor& cursor, std::uint64_t depth);

// The elements or entries of an array or map whose count the marker gave;
// a count above MAX_SAVE_CONTAINER_ENTRIES fails before any is read.
Result<json::Value> read_save_array(SaveCursor& cursor, std::uint64_t count, std::uint64_t depth);
Result<json::Value> read_save_map(SaveCursor& cursor, std::uint64_t count, std::uint64_t depth);

// n bytes of UTF-8 as a string value.
Result<json::Value> read_save_text_value(SaveCursor& cursor, std::uint64_t n);

}  // namespace progress
