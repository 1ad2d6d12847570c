/*
 * Looks up a catalogue project by id and reduces its source address to "owner/name", passing a
 * failed lookup on to the caller.
 */
#include "releases/bundled_repository.hpp"

#include <algorithm>

#include "catalogue/catalogue.hpp"

namespace releases {
namespace {

bool is_segment(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
  });
}

}  // namespace

Result<std::string> repository_from_source(std::string_view source) {
  // The slash is part of the prefix, so a longer host that merely begins with the same text does
  // not match.
  const std::string prefix = std::string(GITHUB_WEB_ORIGIN) + "/";
  if (!source.starts_with(prefix)) return fail(std::string(UNSUPPORTED_GITHUB_REPOSITORY));
  std::string_view rest = source.substr(prefix.size());
  while (rest.ends_with('/')) rest.remove_suffix(1);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return fail(std::string(INVALID_BUNDLED_REPOSITORY));
  const auto owner = rest.substr(0, slash);
  // The name takes everything after the first slash, so "a/b/c" gives the name "b/c", which
  // is_segment refuses for its slash.
  const auto name = rest.substr(slash + 1);
  if (!is_segment(owner) || !is_segment(name)) return fail(std::string(INVALID_BUNDLED_REPOSITORY));
  return std::string(owner) + "/" + std::string(name);
}

Result<std::string> parse_bundled_repository(std::string_view game_id) {
  auto project = TRY(catalogue::find_catalogue_project(game_id));
  return repository_from_source(project.source);
}

}  // namespace releases
