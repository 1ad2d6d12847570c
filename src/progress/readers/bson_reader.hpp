#pragma once
// The subset of BSON that game saves use, read into a JSON value: doubles,
// strings, documents, arrays, booleans, null and 32/64-bit integers. Any
// other element type fails the whole read.
#include <cstdint>
#include <span>

#include "json/value.hpp"
#include "progress/readers/save_cursor.hpp"

namespace progress {

inline constexpr std::uint64_t MAX_BSON_DOCUMENT_BYTES = 33'554'432;

// One BSON document that fills the bytes exactly.
Result<json::Value> read_bson_save(std::span<const std::uint8_t> bytes);

// One document at the cursor, as an object, or as an array when it is the
// value of an array element; the cursor ends after its terminator.
Result<json::Value> read_bson_document(SaveCursor& cursor, std::uint64_t depth, bool as_array);

}  // namespace progress
