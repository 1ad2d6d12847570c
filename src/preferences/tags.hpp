#pragma once
// A game's tags as the user typed them, normalised.
#include <string>
#include <vector>

#include "runtime/result.hpp"

namespace preferences {

inline constexpr std::size_t MAX_TAGS = 12;
inline constexpr std::size_t TAG_LIMIT = 24;

// More than 13 tags fail at once with "Use at most 12 tags per game.". Each
// tag must pass the user-text check with a limit of 24 (its text returned) and
// is trimmed; a blank one fails with "Tags must have a name."; one equal to an
// earlier tag when ASCII case is ignored is dropped, the first spelling
// staying. More than 12 kept tags fail with "Use at most 12 tags per game.".
Result<std::vector<std::string>> normalize_tags(const std::vector<std::string>& tags);

}  // namespace preferences
