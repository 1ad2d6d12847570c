/*
 * Ties the main window to the rest of the program: exit work once it is gone, focus when it should
 * come forward, and a command that destroys it. Each hook reaches the store or the host through
 * the Application and checks that it is there before using it.
 */
#include "app/window_hooks.hpp"

#include "app/registration.hpp"
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "commands/startup_steps.hpp"
#include "core/core.hpp"

namespace app {

void on_window_destroyed(commands::Application& app) {
  auto store = app.states().get<commands::CoreStore>(commands::STORE_STATE);
  if (!store) return;
  // A poisoned Core has nothing sound to keep, so a busy store skips the exit work.
  (void)store->with_lock([](runtime::Core& core) { commands::run_exit_steps(core); });
}

void focus_existing_window(commands::Application& app) {
  auto* host = app.host();
  if (!host || !host->has_main_window()) return;
  host->focus_main_window();
}

Status close_launcher_window(commands::Application& app) {
  auto* host = app.host();
  if (!host || !host->has_main_window()) return fail("Launcher window unavailable.");
  // Whatever the host reports on failure is replaced by this one fixed message.
  if (auto destroyed = host->destroy_main_window(); !destroyed)
    return fail("Could not close the launcher window.");
  return {};
}

void register_window_hooks(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "close_launcher_window", commands::params(commands::application),
      [](commands::Application& app) { return close_launcher_window(app); }));
}

}  // namespace app
