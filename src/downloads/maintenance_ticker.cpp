#include "downloads/maintenance_ticker.hpp"

#include <thread>

#include "app/command_helpers.hpp"
#include "app/startup_steps.hpp"
#include "library/notifications_loading.hpp"
#include "library/play_tracking.hpp"
#include "platform/play_clock.hpp"

namespace downloads {

void run_maintenance_pass(runtime::Core& core, const platform::Clock& clock) {
  library::account_tracked_games(core, clock);
  (void)library::refresh_notifications(core, app::now_unix_millis(clock));
}

void run_maintenance_ticker(runtime::WeakStore<runtime::Core> weak) {
  while (true) {
    std::this_thread::sleep_for(MAINTENANCE_TICK);
    // The thread holds the Core only for a tick, so a Core that the program
    // has let go of (as tests do) ends the thread instead of living on.
    auto store = weak.lock();
    if (!store) return;
    auto core = store->lock();
    if (!core) return;
    run_maintenance_pass(**core, platform::play_clock());
  }
}

namespace {

const app::StartupStepRegistration ticker{
    app::STEP_MAINTENANCE_TICKER_THREAD, [](app::StartupContext& ctx) -> Status {
      std::thread(run_maintenance_ticker, runtime::WeakStore<runtime::Core>(ctx.store)).detach();
      return {};
    }};

const app::ExitStepRegistration last_pass{
    app::EXIT_POLL_PREPARATIONS,
    [](runtime::Core& core) { library::account_tracked_games(core, platform::play_clock()); }};

const app::ExitStepRegistration close_games{
    app::EXIT_STOP_PREPARATIONS,
    [](runtime::Core& core) { library::close_tracked_games(core, platform::play_clock()); }};

}  // namespace
}  // namespace downloads
