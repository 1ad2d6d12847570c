/*
 * Checks the length, then each byte against the permitted ASCII ranges, so upper-case letters and
 * UTF-8 bytes fail.
 */
#include "text/game_id.hpp"

namespace text {

bool is_well_formed_game_id(std::string_view id) {
  if (id.empty() || id.size() > MAX_GAME_ID_LENGTH) return false;
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace text
