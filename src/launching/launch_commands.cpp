// The synchronous commands that start and stop a library game and save its
// launch options. Each holds the Core lock for its whole run, process start
// and termination included, so no other command sees a half-made change.
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/busy_guard.hpp"
#include "core/core.hpp"
#include "launching/game_launch.hpp"
#include "launching/registration.hpp"
#include "runtime/store.hpp"

namespace {

Result<std::uint32_t> launch_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  return launching::start_tracked_game(*core, game_id);
}

Status stop_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  return launching::stop_tracked_game(*core, game_id);
}

Status save_launch_options(const commands::SharedCore& store, const std::string& game_id,
                           const std::string& arguments, const std::string& version) {
  auto core = TRY(store->lock());
  TRY(core::ensure_current_version_idle(*core, game_id));
  return launching::set_launch_arguments(core->library, game_id, arguments, version);
}

}  // namespace

namespace launching {

void register_launch_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "launch_game", commands::params(commands::store, commands::text("gameId")), &launch_game));
  registry.add<commands::Commands>(commands::sync_command(
      "stop_game", commands::params(commands::store, commands::text("gameId")), &stop_game));
  registry.add<commands::Commands>(commands::sync_command(
      "save_launch_options",
      commands::params(commands::store, commands::text("gameId"), commands::text("arguments"),
                       commands::text("version")),
      &save_launch_options));
}

}  // namespace launching
