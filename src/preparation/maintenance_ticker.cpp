#include "preparation/maintenance_ticker.hpp"

#include <thread>

#include "commands/startup_steps.hpp"
#include "documents/unix_millis.hpp"
#include "notifications/notice_refresh.hpp"
#include "platform/play_clock.hpp"
#include "preparation/preparation_polling.hpp"
#include "runtime/idle_wait.hpp"

namespace downloads {

Status run_maintenance_pass(runtime::Store<runtime::Core>& store, const platform::Clock& clock,
                            const platform::Clock& play) {
  {
    auto core = TRY(store.lock());
    poll_preparations(*core, clock, play);
  }
  // A failed merge stands as the notification warning the state shows.
  (void)library::refresh_notifications(store, runtime::now_unix_millis(clock));
  return {};
}

bool maintenance_idle(const runtime::Core& core) {
  return core.running_preparations.empty() && core.running_games.empty() &&
         core.notices_derived_from == library::notice_inputs(core);
}

void run_maintenance_ticker(runtime::WeakStore<runtime::Core> weak) {
  while (true) {
    // The second's sleep comes before the look, so that a download's
    // progress reports, many a second, are settled at most once a second;
    // a change after an idle stretch is settled at once.
    std::this_thread::sleep_for(MAINTENANCE_TICK);
    if (!runtime::wait_while_idle(weak, maintenance_idle, MAINTENANCE_IDLE_RECHECK)) return;
    // The thread holds the Core only for a tick, so a Core that the program
    // has let go of (as tests do) ends the thread instead of living on.
    auto store = weak.lock();
    if (!store) return;
    if (!run_maintenance_pass(*store, platform::system_clock(), platform::play_clock())) return;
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
