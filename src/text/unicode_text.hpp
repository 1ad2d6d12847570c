#pragma once
// Unicode helpers on UTF-8 text shared by the subsystems: full lower-casing
// (collection names, asset names) and cutting a text to a number of
// characters (release names and bodies, notices).
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Full Unicode lower-casing (not locale-tailored); invalid UTF-8 sequences
// come out as U+FFFD.
std::string unicode_lower(std::string_view text);

// The first `limit` Unicode scalar values of a UTF-8 text, never splitting one.
std::string first_chars(std::string_view text, std::size_t limit);

}  // namespace text
