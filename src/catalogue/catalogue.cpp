#include "catalogue/catalogue.hpp"

#include <algorithm>

#include "catalogue/embedded_documents.hpp"

namespace catalogue {

Result<std::vector<Game>> read_catalogue(std::string_view text) {
  auto games = json::read_text<std::vector<Game>>(text);
  if (!games) return fail(std::string(BUNDLED_CATALOGUE_UNAVAILABLE));
  return std::move(*games);
}

namespace {

// Parsed on first use; a function-local static is initialised once, safely,
// whichever thread gets here first. Handed out by address, so passing it on
// copies no game.
Result<const std::vector<Game>*> bundled() {
  static const Result<std::vector<Game>> games = read_catalogue(BUNDLED_CATALOGUE_TEXT);
  if (!games) return fail(games.error());
  return &*games;
}

}  // namespace

Result<std::vector<Game>> load_bundled_catalogue() {
  return *TRY(bundled());
}

Result<Game> find_catalogue_project(const std::vector<Game>& games, std::string_view game_id) {
  auto it = std::find_if(games.begin(), games.end(),
                         [&](const Game& game) { return game.id == game_id; });
  if (it == games.end()) return fail(std::string(UNKNOWN_CATALOGUE_PROJECT));
  return *it;
}

Result<Game> find_catalogue_project(std::string_view game_id) {
  return find_catalogue_project(*TRY(bundled()), game_id);
}

const Game* find_bundled_project(std::string_view game_id) {
  const auto games = bundled();
  if (!games) return nullptr;
  const auto found = std::ranges::find(**games, game_id, &Game::id);
  return found == (*games)->end() ? nullptr : &*found;
}

bool is_catalogue_project(std::string_view game_id) {
  return find_bundled_project(game_id) != nullptr;
}

}  // namespace catalogue
