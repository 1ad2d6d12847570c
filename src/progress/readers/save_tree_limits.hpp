#pragma once
// The bounds shared by the BSON and MessagePack tree readers, so a hostile
// or damaged save ends in a text instead of exhausting the stack or memory.
#include <cstdint>
#include <string_view>

#include "progress/readers/save_cursor.hpp"

namespace progress {

inline constexpr std::uint64_t MAX_SAVE_TREE_VALUES = 100'000;
// The top-level value is at depth 0; no value lies deeper than this.
inline constexpr std::uint64_t MAX_SAVE_TREE_DEPTH = 32;
inline constexpr std::string_view SAVE_TOO_COMPLEX =
    "Save structure exceeds the supported complexity.";

// Counts one value at `depth` on the cursor; fails when the value lies too
// deep or the save holds too many.
inline Status count_tree_value(SaveCursor& cursor, std::uint64_t depth) {
  ++cursor.values_read;
  if (depth > MAX_SAVE_TREE_DEPTH || cursor.values_read > MAX_SAVE_TREE_VALUES)
    return fail(std::string(SAVE_TOO_COMPLEX));
  return {};
}

}  // namespace progress
