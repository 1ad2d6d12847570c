/*
 * Builds the list of folders to search for one game's saves from a binding, a library copy and the
 * environment. A binding settles the answer at once, and an unmanaged copy that needs one ends
 * with the flag set and no roots. Otherwise the copy's folders and the default folders are
 * collected, then sorted and freed of repeats. A default folder whose base cannot be determined is
 * left out without an error.
 */
#include "progress/save_roots.hpp"

#include <algorithm>

#include "progress/achievement_registry.hpp"
#include "progress/readers/save_formats.hpp"

namespace progress {
namespace {

namespace fs = std::filesystem;

// `base` joined with each part of `relative` between separators, as written:
// ".." and "." stay unresolved.
fs::path join_parts(fs::path base, std::string_view relative, char separator) {
  while (!relative.empty()) {
    const auto cut = relative.find(separator);
    const auto part = relative.substr(0, cut);
    // Appending an empty part would leave a trailing separator, and the path would then count as
    // different from the same root without one. Doubled separators are dropped the same way.
    if (!part.empty()) base /= fs::path(std::string(part));
    if (cut == std::string_view::npos) break;
    relative.remove_prefix(cut + 1);
  }
  return base;
}

std::optional<fs::path> absolute_variable(const platform::Environment& env, std::string_view name) {
  auto value = env.get(name);
  // Unset, empty and relative values count as absent, so callers go on to their fallbacks. A drive
  // path such as "C:\Users" does not begin with "/" and is absent too.
  if (!value || !value->starts_with('/')) return std::nullopt;
  return fs::path(*value);
}

std::optional<fs::path> native_base(const platform::Environment& env, NativeBase base) {
  const bool data = base == NativeBase::data;
  if (auto set = absolute_variable(env, data ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME")) return set;
  auto home = platform::home_folder(env);
  if (!home || !home->is_absolute()) return std::nullopt;
  return data ? *home / ".local" / "share" : *home / ".config";
}

// The Windows profile folder of the user inside the default Wine prefix.
std::optional<fs::path> wine_profile(const platform::Environment& env, std::string_view variable) {
  auto prefix = absolute_variable(env, "WINEPREFIX");
  // The home folder is needed only when no prefix is set, but the login name is needed in both
  // cases.
  if (!prefix) {
    auto home = platform::home_folder(env);
    if (!home || !home->is_absolute()) return std::nullopt;
    prefix = *home / ".wine";
  }
  auto user = platform::login_name(env);
  if (!user) return std::nullopt;
  fs::path profile = *prefix / "drive_c" / "users" / *user;
  if (variable == "APPDATA") return profile / "AppData" / "Roaming";
  if (variable == "LOCALAPPDATA") return profile / "AppData" / "Local";
  return profile;
}

// The game's default save folder among those of every save format.
const DefaultFolder* find_default_folder(std::string_view game_id) {
  // The first row with the game's id wins. The loops bind by reference because the row's address
  // is returned, and a copy would be gone by then.
  for (const auto& format : save_formats())
    for (const auto& folder : format.folders)
      if (folder.game_id == game_id) return &folder;
  return nullptr;
}

void add_default_folders(std::string_view game_id, const platform::Environment& env,
                         std::vector<fs::path>& roots) {
  const DefaultFolder* row = find_default_folder(game_id);
  if (row == nullptr) return;
  if (auto windows = absolute_variable(env, row->variable)) {
    roots.push_back(join_parts(*windows, row->windows_path, '\\'));
    return;
  }
  // The native and Wine folders are looked up independently, so one is still added when the other
  // has no base.
  if (auto base = native_base(env, row->native_base))
    roots.push_back(join_parts(*base, row->native_path, '/'));
  if (auto wine = wine_profile(env, row->variable))
    roots.push_back(join_parts(*wine, row->windows_path, '\\'));
}

}  // namespace

SaveRoots resolve_save_roots(std::string_view game_id, const json::Value& adapter,
                             const std::optional<core::LibraryCopy>& copy,
                             const std::optional<fs::path>& binding,
                             const platform::Environment& env) {
  SaveRoots out;
  if (binding) {
    out.roots.push_back(*binding);
    return out;
  }
  const json::Value* requires_binding = registry_member(adapter, "requiresBinding");
  // Only a value equal to true asks for a binding. Without a copy, or with a managed one, the
  // search goes on to the folders below.
  if (requires_binding != nullptr && *requires_binding == true && copy && !copy->managed) {
    out.needs_binding = true;
    return out;
  }
  if (copy) {
    if (copy->working_directory) out.roots.push_back(*copy->working_directory);
    // An executable given as a bare file name has no parent, and its empty path would be a root
    // naming no folder.
    if (copy->executable.has_parent_path()) out.roots.push_back(copy->executable.parent_path());
  }
  add_default_folders(game_id, env, out.roots);
  // unique removes only neighbours, so the sort must come first. Paths are compared as written:
  // /a/b and /a/x/../b stay two roots.
  std::ranges::sort(out.roots);
  out.roots.erase(std::unique(out.roots.begin(), out.roots.end()), out.roots.end());
  return out;
}

}  // namespace progress
