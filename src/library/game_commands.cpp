// The synchronous commands that remove a library game or roll it back.
// Each holds the Core lock for its whole run, so no other command sees a
// half-made change.
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/busy_guard.hpp"
#include "core/core.hpp"
#include "library/library_entries.hpp"
#include "library/registration.hpp"
#include "runtime/store.hpp"

namespace {

Status remove_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  TRY(core::ensure_game_idle(*core, game_id));
  return library::remove_library_entry(core->library, game_id);
}

Status rollback_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  TRY(core::ensure_game_idle(*core, game_id));
  return library::rollback_to_previous_version(core->library, game_id);
}

}  // namespace

namespace library {

void register_game_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "remove_game", commands::params(commands::store, commands::text("gameId")), &remove_game));
  registry.add<commands::Commands>(commands::sync_command(
      "rollback_game", commands::params(commands::store, commands::text("gameId")),
      &rollback_game));
}

}  // namespace library
