#pragma once
// The embedded catalogue: the fifty projects the launcher knows. An id is a
// catalogue game exactly when find_catalogue_project finds it.
//
// The embedded text is parsed once, on first use, and kept: it never changes
// while the program runs, and lookups sit on hot paths (every game-id check of
// a command). Callers still get records of their own.
#include <string_view>
#include <vector>

#include "catalogue/game.hpp"
#include "runtime/result.hpp"

namespace catalogue {

inline constexpr std::string_view BUNDLED_CATALOGUE_UNAVAILABLE = "Bundled catalogue unavailable.";
inline constexpr std::string_view UNKNOWN_CATALOGUE_PROJECT = "Unknown PC catalogue project.";

// Reads a catalogue text: a JSON array of Game objects, nothing but white
// space after it. Any fault gives "Bundled catalogue unavailable." (the
// reader's detail is dropped).
Result<std::vector<Game>> read_catalogue(std::string_view text);

// The fifty projects in document order.
Result<std::vector<Game>> load_bundled_catalogue();

// The project with exactly this id (bytes compared, no trimming or case
// folding), or "Unknown PC catalogue project.".
Result<Game> find_catalogue_project(std::string_view game_id);

// The same lookup in a given list (the first record with the id).
Result<Game> find_catalogue_project(const std::vector<Game>& games, std::string_view game_id);

// The same lookup in the embedded catalogue without a copy: the record as
// parsed once, or null when there is none (or the catalogue is unavailable).
const Game* find_bundled_project(std::string_view game_id);

// True when the embedded catalogue holds the id.
bool is_catalogue_project(std::string_view game_id);

}  // namespace catalogue
