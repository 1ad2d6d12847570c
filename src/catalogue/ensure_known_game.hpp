#pragma once
// Whether a game id names something the launcher knows: a project of the
// embedded catalogue or a library entry. The caller holds the Core lock.
#include <string_view>

#include "core/core.hpp"
#include "runtime/result.hpp"

namespace catalogue {

inline constexpr std::string_view UNKNOWN_GAME = "Unknown game.";

// Success for a catalogue project, else for a key of the library's entries
// (bytes compared, no case folding), else "Unknown game.".
Status ensure_known_game(const runtime::Core& core, std::string_view game_id);

}  // namespace catalogue
