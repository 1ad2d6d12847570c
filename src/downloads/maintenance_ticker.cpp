#include "downloads/maintenance_ticker.hpp"

#include <thread>

#include "commands/startup_steps.hpp"
#include "downloads/preparation_polling.hpp"
#include "library/notifications_loading.hpp"
#include "platform/play_clock.hpp"
#include "runtime/unix_millis.hpp"

namespace downloads {

void run_maintenance_pass(runtime::Core& core, const platform::Clock& clock,
                          const platform::Clock& play) {
  poll_preparations(core, clock, play);
  (void)library::refresh_notifications(core, runtime::now_unix_millis(clock));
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
    run_maintenance_pass(**core, platform::system_clock(), platform::play_clock());
  }
}

namespace {

const commands::StartupStepRegistration ticker{
    commands::STEP_MAINTENANCE_TICKER_THREAD, [](commands::StartupContext& ctx) -> Status {
      std::thread(run_maintenance_ticker, runtime::WeakStore<runtime::Core>(ctx.store)).detach();
      return {};
    }};

const commands::ExitStepRegistration last_pass{
    commands::EXIT_POLL_PREPARATIONS,
    [](runtime::Core& core) { poll_preparations(core); }};

const commands::ExitStepRegistration stop_children{
    commands::EXIT_STOP_PREPARATIONS,
    [](runtime::Core& core) { stop_preparations(core); }};

}  // namespace
}  // namespace downloads
