/*
 * Decodes the text once into characters with their byte offsets, then counts, checks and trims on
 * that list. Malformed UTF-8, too many characters and a refused control character all end in the
 * same failure.
 */
#include "runtime/user_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace runtime {
namespace {

bool is_refused_control(UChar32 c) {
  if (c == 0x09 || c == 0x0a) return false;
  return c <= 0x1f || (c >= 0x7f && c <= 0x9f);
}

}  // namespace

Result<std::string> validate_user_text(std::string_view text, std::uint64_t limit) {
  const auto refuse = [&] {
    return fail("Use text up to " + std::to_string(limit) +
                " characters, without control characters.");
  };
  // Decode once: the offsets of each character let the trim cut whole ones.
  struct Char {
    std::size_t begin, end;
    UChar32 c;
  };
  std::vector<Char> chars;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t begin = i;
    UChar32 c;
    // U8_NEXT moves i past what it read and makes c negative for an ill-formed sequence, so begin
    // is taken beforehand.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return refuse();
    chars.push_back({static_cast<std::size_t>(begin), static_cast<std::size_t>(i), c});
  }
  if (chars.size() > limit) return refuse();
  for (const auto& ch : chars)
    if (is_refused_control(ch.c)) return refuse();
  std::size_t first = 0, last = chars.size();
  while (first < last && u_isUWhiteSpace(chars[first].c)) ++first;
  while (last > first && u_isUWhiteSpace(chars[last - 1].c)) --last;
  // Nothing is left to keep, and chars[last - 1] may not exist.
  if (first == last) return std::string();
  // Offsets count bytes: " é " has characters at 0-1, 1-3 and 3-4, so this takes two bytes from 1.
  return std::string(text.substr(chars[first].begin, chars[last - 1].end - chars[first].begin));
}

}  // namespace runtime
