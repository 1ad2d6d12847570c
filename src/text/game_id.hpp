#pragma once
// Game ids: catalogue projects, custom games, collections and discovery
// entries all use one form, and documents refuse ids of any other form.
#include <cstddef>
#include <string_view>

namespace text {

inline constexpr std::size_t MAX_GAME_ID_LENGTH = 100;

// True for 1 to 100 characters, each a lower-case ASCII letter, an ASCII
// digit or "-".
bool is_well_formed_game_id(std::string_view id);

}  // namespace text
