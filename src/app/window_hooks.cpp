#include "app/window_hooks.hpp"

#include "app/command_registry.hpp"
#include "app/core_state.hpp"
#include "app/startup_steps.hpp"
#include "runtime/core.hpp"

namespace app {

void on_window_destroyed(Application& app) {
  auto store = app.states().get<CoreStore>(STORE_STATE);
  if (!store) return;
  auto guard = store->lock();
  if (!guard) return;
  run_exit_steps(**guard);
}

void focus_existing_window(Application& app) {
  auto* host = app.host();
  if (!host || !host->has_main_window()) return;
  host->focus_main_window();
}

Status close_launcher_window(Application& app) {
  auto* host = app.host();
  if (!host || !host->has_main_window()) return fail("Launcher window unavailable.");
  if (auto destroyed = host->destroy_main_window(); !destroyed)
    return fail("Could not close the launcher window.");
  return {};
}

namespace {

const CommandRegistration close_window{
    sync_command("close_launcher_window", params(application),
                 [](Application& app) { return close_launcher_window(app); })};

}  // namespace
}  // namespace app
