#pragma once
// The check of a short text the user typed (names, notes, tags).
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace text {

// At most `limit` characters (Unicode scalar values, counted before
// trimming), none of them a control character other than tab and line feed
// (U+0000..U+001F and U+007F..U+009F); returns the text without leading and
// trailing Unicode White_Space, possibly empty. Fails with "Use text up to
// <limit> characters, without control characters." (also for text that is
// not valid UTF-8).
Result<std::string> validate_user_text(std::string_view text, std::uint64_t limit);

}  // namespace text
