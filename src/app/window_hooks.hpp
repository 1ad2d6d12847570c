#pragma once
// What happens around the window `main`: the exit hook, the second-launch
// callback and the body of `close_launcher_window`.
#include "commands/application.hpp"
#include "runtime/result.hpp"

namespace app {

// After `main` is gone: under the Core lock, the registered exit steps
// (preparation and play bookkeeping, stopping extractors, pausing and saving
// the download queue). Does nothing while `store` is missing or poisoned.
void on_window_destroyed(commands::Application& app);

// A second launch: unminimise and focus `main`; never reports anything.
void focus_existing_window(commands::Application& app);

// "Launcher window unavailable." / "Could not close the launcher window."
Status close_launcher_window(commands::Application& app);

}  // namespace app
