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
#include "runtime/state_version.hpp"

namespace commands {

bool maintenance_idle(const runtime::Core& core) {
  return std::ranges::none_of(runtime::Registry::process().entries<TickWorkChecks>(),
                              [&](const TickWork& has_work) { return has_work(core); });
}

std::optional<std::chrono::steady_clock::time_point> show_clock_views(
    runtime::Core& core, const platform::Clock& clock) {
  std::optional<std::chrono::steady_clock::time_point> next;
  bool moved = false;
  for (const auto& view : runtime::Registry::process().entries<TickClockViews>()) {
    const ClockShown shown = view(core, clock);
    moved = moved || shown.moved;
    if (shown.next && (!next || *shown.next < *next)) next = shown.next;
  }
  if (moved) runtime::seconds_moved().ring();
  return next;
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

void run_maintenance_ticker(runtime::WeakStore<runtime::Core> weak, TickerServices services) {
  const platform::Clock& clock = services.clock ? *services.clock : platform::system_clock();
  const platform::Clock& play = services.play ? *services.play : platform::play_clock();
  auto sleep_until = std::move(services.sleep_until);
  if (!sleep_until)
    sleep_until = [](std::chrono::steady_clock::time_point at) {
      std::this_thread::sleep_until(at);
    };
  // The second's wait comes before the pass, so that a download's progress
  // reports, many a second, are settled at most once a second; a change
  // after an idle stretch is settled at once.
  auto pass_due = clock.monotonic_now() + MAINTENANCE_TICK;
  while (true) {
    std::optional<std::chrono::steady_clock::time_point> change;
    {
      // The thread holds the Core only for a look, so a Core that the
      // program has let go of (as tests do) ends the thread instead of
      // living on.
      auto store = weak.lock();
      if (!store) return;
      try {
        auto shown =
            store->with_lock([&](runtime::Core& core) { return show_clock_views(core, clock); });
        if (!shown) return;
        change = *shown;
      } catch (...) {
        // The views were put back as they were; the next look shows them
        // anew, and the pass below runs at its time all the same.
      }
    }
    if (clock.monotonic_now() < pass_due) {
      sleep_until(change && *change < pass_due ? *change : pass_due);
      continue;
    }
    try {
      if (!runtime::wait_while_idle(weak, maintenance_idle, MAINTENANCE_IDLE_RECHECK)) return;
      auto store = weak.lock();
      if (!store) return;
      if (!run_maintenance_pass(*store, clock, play)) return;
    } catch (...) {
      // A step that threw left the Core as it found it; the next tick tries
      // again rather than ending the thread (and the process with it).
    }
    pass_due = clock.monotonic_now() + MAINTENANCE_TICK;
  }
}

void register_maintenance_ticker(runtime::Registry& registry) {
  registry.add<StartupSteps>({STEP_MAINTENANCE_TICKER_THREAD, [](StartupContext& ctx) -> Status {
                                std::thread([store = runtime::WeakStore<runtime::Core>(ctx.store)] {
                                  run_maintenance_ticker(store);
                                }).detach();
                                return {};
                              }});
}

}  // namespace commands
