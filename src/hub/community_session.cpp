/*
 * Checks the length first, then each character, so upper-case A to F is rejected.
 */
#include "hub/community_session.hpp"

#include <algorithm>

namespace hub {

bool is_lower_hex_64(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace hub
