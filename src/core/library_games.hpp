#pragma once
// The games of the library as the folders below it (and beside it) read
// them from the Core: whether a game is in it, its ids and a game's copy.
// The caller holds the Core lock.
//
// Inline, so a folder that asks links nothing of core/'s library for it.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/core.hpp"
#include "core/library_copy.hpp"

namespace core {

// Keys are compared byte for byte, without case folding.
inline bool in_library(const runtime::Core& core, std::string_view game_id) {
  return core.library.entries.contains(std::string(game_id));
}

inline std::set<std::string, std::less<>> library_game_ids(const runtime::Core& core) {
  std::set<std::string, std::less<>> ids;
  for (const auto& [id, entry] : core.library.entries) ids.insert(id);
  return ids;
}

// None when the game is not in the library.
inline std::optional<LibraryCopy> library_copy(const runtime::Core& core,
                                               std::string_view game_id) {
  const auto found = core.library.entries.find(std::string(game_id));
  if (found == core.library.entries.end()) return std::nullopt;
  const auto& entry = found->second;
  return LibraryCopy{entry.working_directory, entry.executable, entry.managed.has_value()};
}

}  // namespace core
