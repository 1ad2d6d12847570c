// The page's commands on an installed game's files. Verification hashes on
// the blocking pool; the uninstall does its file work in its own task. Both
// run off the window's thread, so the window stays responsive while a large
// installation is hashed.
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "installation/installed_game_files.hpp"

namespace installation {
namespace {

Result<installation::VerificationReport> verify_game(commands::SharedCore store,
                                                     std::string game_id) {
  return verify_game_body(store, std::move(game_id));
}

Result<std::string> uninstall_game(commands::SharedCore store, std::string game_id) {
  return uninstall_game_files(store, game_id);
}

}  // namespace

void register_installed_game_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::async_command(
      "verify_game", commands::params(commands::store, commands::text("gameId")), &verify_game));
  registry.add<commands::Commands>(commands::async_command(
      "uninstall_game", commands::params(commands::store, commands::text("gameId")),
      &uninstall_game));
}

}  // namespace installation
