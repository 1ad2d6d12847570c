#pragma once
// The folders an uninstall of a game leaves when nothing of it is kept.
#include <filesystem>

#include "library/local_library.hpp"

namespace installation {

// At start: takes away the folder of each game in the managed library
// folder `games` that the library no longer names, when it holds nothing but
// empty folders (as an uninstall left it before it took them away itself).
// A folder that holds anything else, or a link, stays.
void remove_emptied_game_folders(const std::filesystem::path& games,
                                 const library::LocalLibrary& library);

}  // namespace installation
