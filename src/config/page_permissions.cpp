/*
 * Builds a table from command key to grants and answers two questions from it: may this window
 * call a built-in command, and may this URL be opened. build_page_authority expands the static
 * groups into keys, check_builtin_command looks a key up and compares window labels, and
 * check_open_url tests a URL against the deny and allow patterns. Both checks share one glob
 * matcher and read only the authority passed in, so a command with no entry in the table is
 * refused.
 */
#include "config/page_permissions.hpp"

#include <initializer_list>

namespace config {

namespace {

struct Group {
  std::string_view name;
  std::initializer_list<std::string_view> commands;
};

// The default sets of the host's core groups, and the opener's open-URL.
const std::initializer_list<Group> GRANTED = {
    {"app",
     {"version", "name", "identifier", "bundle_type", "register_listener", "remove_listener",
      "supports_multiple_windows", "host_version"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "set_accelerator",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp",
      "is_checked",
      "set_checked",
      "set_icon"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
      "set_show_menu_on_left_click"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window", {"get_all_windows",    "scale_factor",
                "inner_position",     "outer_position",
                "inner_size",         "outer_size",
                "is_fullscreen",      "is_minimized",
                "is_maximized",       "is_focused",
                "is_decorated",       "is_resizable",
                "is_maximizable",     "is_minimizable",
                "is_closable",        "is_visible",
                "is_enabled",         "title",
                "current_monitor",    "primary_monitor",
                "monitor_from_point", "available_monitors",
                "cursor_position",    "theme",
                "is_always_on_top",   "activity_name",
                "scene_identifier",   "internal_toggle_maximize"}},
};

}  // namespace

PageAuthority build_page_authority() {
  PageAuthority authority;
  for (const auto& group : GRANTED) {
    for (auto command : group.commands) {
      // Must be built exactly as callers spell the command, since the lookup compares whole keys:
      // group "event" with command "listen" gives "plugin:event|listen".
      std::string key = "plugin:";
      key.append(group.name).append("|").append(command);
      authority.grants[key].push_back(CommandGrant{});
    }
  }
  // Added apart from the groups because its grant carries a scope. The grant only admits the
  // command; the URL itself is judged separately by check_open_url.
  CommandGrant open_url;
  open_url.scope = 1;
  authority.grants["plugin:opener|open_url"].push_back(open_url);
  authority.open_url_scope.allow = {"https://*", "http://*"};
  return authority;
}

// The returned pointer refers into `authority.grants`, so it is valid only while that authority
// lives and the grant's vector is unchanged. An unknown command, a page of another origin and an
// unmatched window all give the same error.
Result<const CommandGrant*> check_builtin_command(const PageAuthority& authority,
                                                  std::string_view name,
                                                  std::string_view window_label,
                                                  bool local_origin) {
  auto it = authority.grants.find(std::string(name));
  if (it != authority.grants.end() && local_origin) {
    // The first grant with a matching window wins. Window entries go through the glob matcher too,
    // so the default "main" matches that label alone, while an entry with "*" could cover several.
    for (const auto& grant : it->second)
      for (const auto& w : grant.windows)
        if (matches_url_pattern(w, window_label)) return &grant;
  }
  return fail("Command " + std::string(name) + " not allowed by ACL");
}

bool matches_url_pattern(std::string_view pattern, std::string_view text) {
  // Iterative glob with single backtrack point: linear enough for short patterns.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // Lets the star match nothing at first, and remembers where it stood and which text position
      // it has reached.
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes just after it.
      // With "a*bc" and "abbc", the star first matches nothing, "c" fails against the second "b",
      // then the star takes the first "b" and the rest matches.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Status check_open_url(const PageAuthority& authority, std::string_view url) {
  // Deny patterns come first, so a URL on both lists is refused. One on neither list is refused as
  // well.
  for (const auto& d : authority.open_url_scope.deny)
    if (matches_url_pattern(d, url)) return fail("Not allowed to open url " + std::string(url));
  for (const auto& a : authority.open_url_scope.allow)
    if (matches_url_pattern(a, url)) return {};
  return fail("Not allowed to open url " + std::string(url));
}

}  // namespace config
