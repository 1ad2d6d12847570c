#pragma once
// Which GitHub repository a catalogue project belongs to, taken from the
// project's repository page in the embedded catalogue.
#include <string>
#include <string_view>

#include "releases/github_hosts.hpp"
#include "runtime/result.hpp"

namespace releases {


inline constexpr std::string_view UNSUPPORTED_GITHUB_REPOSITORY =
    "This project does not have a supported GitHub repository.";
inline constexpr std::string_view INVALID_BUNDLED_REPOSITORY = "Invalid bundled repository.";

// "owner/name" from a repository page: GitHub's web origin and "/", then two
// non-empty segments of ASCII letters, digits, "-", "." and "_"; trailing
// slashes are dropped.
Result<std::string> repository_from_source(std::string_view source);

// The repository of a catalogue project; an unknown id fails with the
// catalogue's own text.
Result<std::string> parse_bundled_repository(std::string_view game_id);

}  // namespace releases
