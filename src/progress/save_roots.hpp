#pragma once
// Where a game's save files may lie: its bound folder, or the folders of its
// library copy and the port's own default save folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/library_copy.hpp"
#include "json/value.hpp"
#include "platform/paths.hpp"

namespace progress {

struct SaveRoots {
  // The adapter needs a bound folder and the copy is imported: nothing is
  // scanned and the game shows the bind message.
  bool needs_binding = false;
  std::vector<std::filesystem::path> roots;  // sorted, without repeats
};

// The bound folder alone when there is one. Otherwise an imported copy of a
// game whose adapter requires a binding needs one; else the copy's working
// folder, its executable's folder and the game's default save folders.
//
// A default folder lies under APPDATA, LOCALAPPDATA or USERPROFILE when that
// variable holds an absolute path (the relative part's "\" separates folders
// and a leading ".." stays as it is). Without it the game gets the port's
// native Linux folder and the same place inside the default Wine prefix.
SaveRoots resolve_save_roots(std::string_view game_id, const json::Value& adapter,
                             const std::optional<core::LibraryCopy>& copy,
                             const std::optional<std::filesystem::path>& binding,
                             const platform::Environment& env);

}  // namespace progress
