#pragma once
// Seams for the subsystems that join the start-up and the exit hook. Each
// registers its step from its folder's register function, with an order
// number:
//
//   registry.add<commands::StartupSteps>({commands::STEP_UPDATES_STATE,
//       [](commands::StartupContext& ctx) -> Status { ...; ctx.app.states().put("updates", u);
//       return {}; }});
//   registry.add<commands::ExitSteps>({commands::EXIT_PAUSE_DOWNLOADS,
//       [](runtime::Core& core) { ... }});
//
// Start-up steps run in the setup hook, in ascending order, after the Core
// is loaded and locked away and before `store` is registered: first the
// `updates` state, then the four background threads in their fixed order,
// then the removals of unkept copies that a quit or a kill cut short, each
// on a thread of its own.
// A failing step ends start-up with its text. Exit steps run in
// on_window_destroyed under the Core lock (never when it is poisoned).
#include <filesystem>
#include <functional>
#include <string>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "commands/ordered_steps.hpp"
#include "runtime/result.hpp"

namespace commands {

struct StartupContext {
  Application& app;
  SharedCore store;
  std::filesystem::path data_folder;
  std::filesystem::path launcher_updates_folder;  // data folder / launcher-updates-v1
  std::string version;                            // "0.15.11"
};

inline constexpr int STEP_UPDATES_STATE = 100;
inline constexpr int STEP_UPDATE_CHECKER_THREAD = 210;
inline constexpr int STEP_MAINTENANCE_TICKER_THREAD = 220;
inline constexpr int STEP_DOWNLOAD_SCHEDULER_THREAD = 230;
inline constexpr int STEP_PROGRESS_TRACKER_THREAD = 240;
inline constexpr int STEP_CUT_SHORT_REMOVALS = 250;

inline constexpr int EXIT_POLL_PREPARATIONS = 100;
inline constexpr int EXIT_ACCOUNT_TRACKED_GAMES = 150;
inline constexpr int EXIT_STOP_PREPARATIONS = 200;
inline constexpr int EXIT_CLOSE_TRACKED_GAMES = 250;
inline constexpr int EXIT_PAUSE_DOWNLOADS = 300;
inline constexpr int EXIT_STOP_PROGRESS_TRACKER = 400;

using StartupStep = std::function<Status(StartupContext&)>;
using ExitStep = std::function<void(runtime::Core&)>;

// The kinds of runtime::Registry's lists of them.
struct StartupSteps {
  using Entry = Ordered<StartupStep>;
};
struct ExitSteps {
  using Entry = Ordered<ExitStep>;
};

// In ascending order (registration order among equals).
Status run_startup_steps(StartupContext& ctx);
void run_exit_steps(runtime::Core& core);

}  // namespace commands
