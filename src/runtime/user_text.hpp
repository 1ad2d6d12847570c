#pragma once
// The check of a short text the user typed (names, notes, tags, titles).
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace runtime {

// At most `limit` characters (Unicode scalar values, counted before
// trimming) and no control character other than tab and line feed (U+0000 to
// U+001F and U+007F to U+009F are refused, carriage return among them); gives
// the text with leading and trailing Unicode White_Space removed, possibly
// empty. Both failures read "Use text up to <limit> characters, without
// control characters.". Text that is not valid UTF-8 fails the same way.
Result<std::string> validate_user_text(std::string_view text, std::uint64_t limit);

}  // namespace runtime
