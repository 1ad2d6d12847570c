// The synchronous commands that start, stop, remove or change one library
// game. Each holds the Core lock for its whole run, process start and
// termination included, so no other command sees a half-made change.
#include "app/command_helpers.hpp"
#include "app/command_registry.hpp"
#include "app/core_state.hpp"
#include "downloads/busy_guard.hpp"
#include "library/game_launch.hpp"
#include "library/library_entries.hpp"
#include "runtime/core.hpp"

namespace {

// The first star on core opens the lock attempt and the second reaches the Core behind the guard.
// The guard is a local, so the lock is held until the library call has returned its number or
// failure.
Result<std::uint32_t> launch_game(const app::SharedCore& store, const std::string& game_id) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  return library::start_tracked_game(**core, game_id);
}

// Like launch_game, this goes straight to the library without asking ensure_game_idle.
Status stop_game(const app::SharedCore& store, const std::string& game_id) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  return library::stop_tracked_game(**core, game_id);
}

Status remove_game(const app::SharedCore& store, const std::string& game_id) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  // The idle check runs under the same lock as the removal, so no other holder of the lock can
  // make the game busy between the two. Its failure is returned unchanged, with the library
  // untouched.
  if (auto idle = downloads::ensure_game_idle(**core, game_id); !idle) return idle;
  return library::remove_library_entry((*core)->library, game_id);
}

Status rollback_game(const app::SharedCore& store, const std::string& game_id) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  // The check must come before the rollback, which changes the game's library entry.
  if (auto idle = downloads::ensure_game_idle(**core, game_id); !idle) return idle;
  return library::rollback_to_previous_version((*core)->library, game_id);
}

Status save_launch_options(const app::SharedCore& store, const std::string& game_id,
                           const std::string& arguments, const std::string& version) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  if (auto idle = downloads::ensure_game_idle(**core, game_id); !idle) return idle;
  return library::set_launch_arguments((*core)->library, game_id, arguments, version);
}

// Constructing this namespace-scope object does the registering, so no function here calls it.
const app::CommandRegistration launch{
    app::sync_command("launch_game", app::params(app::store, app::text("gameId")), &launch_game)};
const app::CommandRegistration stop{
    app::sync_command("stop_game", app::params(app::store, app::text("gameId")), &stop_game)};
const app::CommandRegistration remove{
    app::sync_command("remove_game", app::params(app::store, app::text("gameId")), &remove_game)};
const app::CommandRegistration rollback{app::sync_command(
    "rollback_game", app::params(app::store, app::text("gameId")), &rollback_game)};
// The parameters follow the function's order. All three texts are strings, so swapping two names
// would still compile but pass the wrong values.
const app::CommandRegistration launch_options{app::sync_command(
    "save_launch_options",
    app::params(app::store, app::text("gameId"), app::text("arguments"), app::text("version")),
    &save_launch_options)};

}  // namespace
