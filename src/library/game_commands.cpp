// The synchronous commands that start, stop, remove or change one library
// game. Each holds the Core lock for its whole run, process start and
// termination included, so no other command sees a half-made change.
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "downloads/busy_guard.hpp"
#include "library/game_launch.hpp"
#include "library/library_entries.hpp"
#include "runtime/store.hpp"

namespace {

Result<std::uint32_t> launch_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  return library::start_tracked_game(*core, game_id);
}

Status stop_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  return library::stop_tracked_game(*core, game_id);
}

Status remove_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  TRY(downloads::ensure_game_idle(*core, game_id));
  return library::remove_library_entry(core->library, game_id);
}

Status rollback_game(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  TRY(downloads::ensure_game_idle(*core, game_id));
  return library::rollback_to_previous_version(core->library, game_id);
}

Status save_launch_options(const commands::SharedCore& store, const std::string& game_id,
                           const std::string& arguments, const std::string& version) {
  auto core = TRY(store->lock());
  TRY(downloads::ensure_game_idle(*core, game_id));
  return library::set_launch_arguments(core->library, game_id, arguments, version);
}

const commands::CommandRegistration launch{commands::sync_command(
    "launch_game", commands::params(commands::store, commands::text("gameId")), &launch_game)};
const commands::CommandRegistration stop{commands::sync_command(
    "stop_game", commands::params(commands::store, commands::text("gameId")), &stop_game)};
const commands::CommandRegistration remove{commands::sync_command(
    "remove_game", commands::params(commands::store, commands::text("gameId")), &remove_game)};
const commands::CommandRegistration rollback{commands::sync_command(
    "rollback_game", commands::params(commands::store, commands::text("gameId")), &rollback_game)};
const commands::CommandRegistration launch_options{
    commands::sync_command("save_launch_options",
                           commands::params(commands::store, commands::text("gameId"),
                                            commands::text("arguments"), commands::text("version")),
                           &save_launch_options)};

}  // namespace
