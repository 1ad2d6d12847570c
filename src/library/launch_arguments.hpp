#pragma once
// Launch-argument text: the user types one line of shell-style words, the
// launcher stores and passes them as separate arguments. No expansion of any
// kind happens (no variables, globs or command substitution).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace library {

inline constexpr std::size_t MAX_LAUNCH_TEXT_BYTES = 4096;
inline constexpr std::size_t MAX_LAUNCH_ARGUMENTS = 32;
inline constexpr std::size_t MAX_LAUNCH_ARGUMENT_BYTES = 1024;

// Splits by POSIX shell word rules: blanks (space, tab, line feed) separate
// words; single quotes keep everything literally; inside double quotes a
// backslash escapes only $ ` " \ and a line feed (backslash + line feed
// vanish; before anything else both stay); outside quotes a backslash keeps
// the next character literally, except that backslash + line feed is a line
// continuation and vanishes; "#" at the start of a word comments out the rest
// of its line. Fails on an unterminated quote or a trailing backslash.
Result<std::vector<std::string>> split_shell_words(std::string_view text);

// The whole check of a stored argument text: its size and characters, the
// splitting, then the word count and word sizes.
Result<std::vector<std::string>> parse_launch_arguments(std::string_view text);

}  // namespace library
