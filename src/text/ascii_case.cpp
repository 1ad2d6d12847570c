/*
 * Folds case byte by byte through the header's ascii_lower for one character, so UTF-8 bytes pass
 * unchanged.
 */
#include "text/ascii_case.hpp"

namespace text {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool matches_name_ignore_case(std::string_view text, std::string_view name) {
  // The loop indexes both texts by one length.
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ascii_lower(text[i]) != ascii_lower(name[i])) return false;
  return true;
}

}  // namespace text
