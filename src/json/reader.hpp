#pragma once
// The strict JSON reader.
//
// One value, optionally surrounded by space, tab, line feed and carriage
// return; a byte-order mark or anything else around it is an error. Text must
// be valid UTF-8 (escapes, including surrogate pairs, are decoded). Arrays and
// objects nest at most MAX_DEPTH levels, the outermost counting as the first.
// Numbers keep their lexical kind: digits alone give an integer value
// (unsigned when not negative) while a fraction or an exponent gives a float,
// as does an integer too large for 64 bits.
#include <cstddef>
#include <span>
#include <string_view>

#include "json/value.hpp"
#include "runtime/result.hpp"

namespace json {

inline constexpr std::size_t MAX_DEPTH = 127;

enum class DuplicateKeys {
  keep,        // every member is kept (files: the record reader refuses a repeated key)
  later_wins,  // a repeated key replaces the earlier member (command arguments)
};

// Parses one whole JSON text. A syntax error reads
// "<what went wrong> at line L column C" (lines and columns count from 1).
Result<Value> parse(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::keep);

// Whether parse() would accept `text`, with its error when not, without
// building anything.
Status check_syntax(std::string_view text);

// A place in a JSON text, counted from 1.
struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;
};

// Where the value reached by `path` ends in `text` (the position of its last
// character). Each step of the path is an element index of an array or a
// member index of an object (members counted in document order, duplicates
// included). With `at_key`, the last step names the member's key instead of
// its value. `text` must be one that parse() accepted; the path must exist.
TextPosition locate(std::string_view text, std::span<const std::size_t> path, bool at_key = false);

}  // namespace json
