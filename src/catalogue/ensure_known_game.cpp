/*
 * Asks the embedded catalogue before the library, so a catalogue project passes even without a
 * library entry.
 */
#include "catalogue/ensure_known_game.hpp"

#include "catalogue/catalogue.hpp"
#include "core/library_games.hpp"

namespace catalogue {

Status ensure_known_game(const runtime::Core& core, std::string_view game_id) {
  if (catalogue::is_catalogue_project(game_id)) return {};
  if (core::in_library(core, game_id)) return {};
  return fail(std::string(UNKNOWN_GAME));
}

}  // namespace catalogue
