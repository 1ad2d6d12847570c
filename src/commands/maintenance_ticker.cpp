#include "commands/maintenance_ticker.hpp"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "commands/registration.hpp"
#include "commands/startup_steps.hpp"
#include "documents/unix_millis.hpp"
#include "platform/play_clock.hpp"
#include "runtime/idle_wait.hpp"
#include "runtime/registry.hpp"

namespace commands {

bool maintenance_idle(const runtime::Core& core) {
  return std::ranges::none_of(runtime::Registry::process().entries<TickWorkChecks>(),
                              [&](const TickWork& has_work) { return has_work(core); });
}

Status run_maintenance_pass(runtime::Store<runtime::Core>& store, const platform::Clock& clock,
                            const platform::Clock& play) {
  const auto& registry = runtime::Registry::process();
  {
    auto core = TRY(store.lock());
    for (const auto& s : registry.entries<TickSteps>()) s.step(*core, clock, play);
  }
  for (const auto& step : registry.entries<TickStoreSteps>())
    step(store, documents::now_unix_millis(clock));
  return {};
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
    try {
      if (!run_maintenance_pass(*store, platform::system_clock(), platform::play_clock())) return;
    } catch (...) {
      // A step that threw left the Core as it found it; the next tick tries
      // again rather than ending the thread (and the process with it).
    }
  }
}

void register_maintenance_ticker(runtime::Registry& registry) {
  registry.add<StartupSteps>(
      {STEP_MAINTENANCE_TICKER_THREAD, [](StartupContext& ctx) -> Status {
         std::thread(run_maintenance_ticker, runtime::WeakStore<runtime::Core>(ctx.store)).detach();
         return {};
       }});
}

}  // namespace commands
