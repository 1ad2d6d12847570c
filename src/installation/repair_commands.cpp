// The page's repair of an installed game: the Core stays locked for the
// look-up and the enqueue, so nothing changes the game in between.
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "installation/repair.hpp"

namespace installation {
namespace {

Result<std::string> repair_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  return repair_installation(*core, game_id);
}

}  // namespace

void register_repair_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "repair_game", commands::params(commands::store, commands::text("gameId")), &repair_game));
}

}  // namespace installation
