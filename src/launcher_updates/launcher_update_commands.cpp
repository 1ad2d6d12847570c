// The launcher-update commands, the `updates` state and the checker thread.
#include <thread>

#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "commands/core_state.hpp"
#include "commands/startup_steps.hpp"
#include "core/core.hpp"
#include "launcher_updates/registration.hpp"
#include "launcher_updates/restart_blockers.hpp"
#include "launcher_updates/restart_to_update.hpp"
#include "launcher_updates/update_check.hpp"
#include "launcher_updates/update_checker.hpp"
#include "launcher_updates/update_storage.hpp"

namespace launcher_updates {
namespace {

// This key must match the one the startup step below puts the record under. Commands that list it
// in their params receive the shared pointer to that record.
constexpr auto updates_state = commands::state<LauncherUpdates>("updates");

Result<LauncherUpdateStatus> launcher_update_status(
    const std::shared_ptr<LauncherUpdates>& updates) {
  return snapshot_launcher_update_status(*updates);
}

// The source is built here, on the caller's thread, so the task never holds `app`. The moved
// shared pointer keeps the record alive until the check has ended.
void start_check(commands::Application& app, std::shared_ptr<LauncherUpdates> updates,
                 bool manual) {
  commands::spawn_command_task([source = updater_source(app), updates = std::move(updates),
                                manual] { run_launcher_update_check(source, updates, manual); });
}

void launcher_update_check(commands::Application& app, std::shared_ptr<LauncherUpdates> updates) {
  start_check(app, std::move(updates), true);
}

Status launcher_update_preferences(commands::Application& app,
                                   std::shared_ptr<LauncherUpdates> updates, bool automatic) {
  // A failed save returns here, so no check starts on an option that was not stored. `updates` is
  // moved from only after this use.
  TRY(save_launcher_update_options(*updates, automatic));
  if (automatic) start_check(app, std::move(updates), false);
  return {};
}

}  // namespace

void register_launcher_update_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "launcher_update_status", commands::params(updates_state), &launcher_update_status));
  registry.add<commands::Commands>(commands::sync_command(
      "launcher_update_check", commands::params(commands::application, updates_state),
      &launcher_update_check));
  // The params stand in the order of the function's own parameters: application, record, then the
  // flag from the call.
  registry.add<commands::Commands>(commands::sync_command(
      "launcher_update_preferences",
      commands::params(commands::application, updates_state, commands::boolean("automatic")),
      &launcher_update_preferences));
  registry.add<commands::Commands>(commands::async_command(
      "launcher_update_restart",
      commands::params(commands::application, commands::store, updates_state),
      &launcher_update_restart_body));
  // This step has to run before the checker thread's step, which looks the record up by the same
  // key. With no installer, or no known executable path, the cleanup is skipped and startup goes
  // on.
  registry.add<commands::StartupSteps>(
      {commands::STEP_UPDATES_STATE, [](commands::StartupContext& ctx) -> Status {
         // The install that started this image leaves its folder behind.
         if (auto* installer = ctx.app.update_installer())
           if (auto exe = installer->running_executable()) platform::remove_update_leftovers(*exe);
         ctx.app.states().put("updates",
                              create_launcher_updates(ctx.launcher_updates_folder, ctx.version,
                                                      probe_restart_blockers(ctx.store)));
         return {};
       }});
  registry.add<commands::StartupSteps>(
      {commands::STEP_UPDATE_CHECKER_THREAD, [](commands::StartupContext& ctx) -> Status {
         // The thread gets a weak pointer, so it does not by itself keep the record alive once the
         // application's states let go of it.
         std::weak_ptr<LauncherUpdates> updates = ctx.app.states().get<LauncherUpdates>("updates");
         // The services are built on the startup thread before the new one begins, so the thread
         // does not reach into `ctx`. It is detached: the step returns at once and nothing joins
         // it later.
         std::thread(run_launcher_update_checker, std::move(updates),
                     checker_services(updater_source(ctx.app)))
             .detach();
         return {};
       }});
}

}  // namespace launcher_updates
