#pragma once
// Which of the host's built-in commands ("plugin:" + group + "|" + command)
// the page may call. The program's own commands need no grant.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace config {

struct CommandGrant {
  std::vector<std::string> windows{"main"};
  bool local_origin_only = true;
  std::optional<int> scope;  // 1: the open-URL scope
};

struct UrlScope {
  std::vector<std::string> allow;  // `url` patterns, "*" for any run of characters
  std::vector<std::string> deny;
};

struct PageAuthority {
  std::map<std::string, std::vector<CommandGrant>> grants;
  UrlScope open_url_scope;
};

PageAuthority build_page_authority();

inline bool is_builtin_command(std::string_view name) {
  return name.starts_with("plugin:");
}

// Fails with "Command <name> not allowed by ACL" unless a grant matches the
// calling window and a page of the local origin.
Result<const CommandGrant*> check_builtin_command(const PageAuthority& authority,
                                                  std::string_view name,
                                                  std::string_view window_label, bool local_origin);

// Fails with "Not allowed to open url <url>" outside the open-URL scope.
Status check_open_url(const PageAuthority& authority, std::string_view url);

// "*" matches any run of characters; everything else matches itself.
bool matches_url_pattern(std::string_view pattern, std::string_view text);

}  // namespace config
