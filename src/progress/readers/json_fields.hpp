#pragma once
// How the save readers reach the fields of a document turned into a JSON
// value (JSON saves, and the BSON and MessagePack trees). Look-ups never
// throw: a value of the wrong kind on the way finds nothing.
#include <cstdint>
#include <string_view>

#include "json/value.hpp"
#include "runtime/result.hpp"

namespace progress {

// The member `key` of an object, or null (also when `value` is no object).
const json::Value* find_member(const json::Value& value, std::string_view key);

// The value a JSON Pointer (RFC 6901) names, or null. An array index is
// "0" or digits without a leading zero.
const json::Value* find_json_pointer(const json::Value& value, std::string_view pointer);

// The unsigned integer at `pointer`, within min to max (both inclusive).
// Only the unsigned integer kind counts: 5.0, 1e2 and -0 do not. Fails with
// "Save field {pointer} is missing or invalid." or "Save field {pointer} is
// outside the supported range.".
Result<std::uint64_t> read_json_int_in_range(const json::Value& value, std::string_view pointer,
                                             std::uint64_t min, std::uint64_t max);

}  // namespace progress
