/*
 * Decodes, counts and checks the text in a single pass, noting where its first and last non-space
 * characters lie. Any refusal ends the pass with the same message.
 */
#include "text/user_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace text {
namespace {

bool is_refused_control(UChar32 c) {
  if (c == 0x09 || c == 0x0A) return false;
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

Result<std::string> validate_user_text(std::string_view text, std::uint64_t limit) {
  const auto refused = [limit] {
    return fail("Use text up to " + std::to_string(limit) +
                " characters, without control characters.");
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::uint64_t count = 0;
  // Byte range of the text without its outer White_Space.
  std::size_t keep_begin = text.size(), keep_end = 0;
  for (std::int64_t i = 0; i < length;) {
    const std::int64_t begin = i;
    UChar32 c = 0;
    // Moves i past one character and sets c negative on malformed UTF-8.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return refused();
    if (++count > limit) return refused();
    if (is_refused_control(c)) return refused();
    if (!u_isUWhiteSpace(c)) {
      // " a b " sets keep_begin to 1 and ends with keep_end at 4, giving "a b"; inner spaces stay.
      if (keep_begin == text.size()) keep_begin = static_cast<std::size_t>(begin);
      keep_end = static_cast<std::size_t>(i);
    }
  }
  // Empty or all-space text leaves keep_end at 0.
  if (keep_begin >= keep_end) return std::string();
  return std::string(text.substr(keep_begin, keep_end - keep_begin));
}

}  // namespace text
