#include "commands/maintenance_ticker.hpp"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "commands/ordered_steps.hpp"
#include "commands/startup_steps.hpp"
#include "documents/unix_millis.hpp"
#include "platform/play_clock.hpp"
#include "runtime/idle_wait.hpp"

namespace commands {

namespace {

std::vector<Ordered<TickStep>>& tick_steps() {
  static std::vector<Ordered<TickStep>> steps;
  return steps;
}

std::vector<TickStoreStep>& tick_store_steps() {
  static std::vector<TickStoreStep> steps;
  return steps;
}

std::vector<TickWork>& tick_work() {
  static std::vector<TickWork> checks;
  return checks;
}

}  // namespace

TickStepRegistration::TickStepRegistration(int order, TickStep step) {
  insert_ordered(tick_steps(), order, std::move(step));
}

TickStoreStepRegistration::TickStoreStepRegistration(TickStoreStep step) {
  tick_store_steps().push_back(std::move(step));
}

TickWorkRegistration::TickWorkRegistration(TickWork has_work) {
  tick_work().push_back(std::move(has_work));
}

bool maintenance_idle(const runtime::Core& core) {
  return std::ranges::none_of(tick_work(), [&](const TickWork& has_work) { return has_work(core); });
}

Status run_maintenance_pass(runtime::Store<runtime::Core>& store, const platform::Clock& clock,
                            const platform::Clock& play) {
  {
    auto core = TRY(store.lock());
    for (const auto& s : tick_steps()) s.step(*core, clock, play);
  }
  for (const auto& step : tick_store_steps()) step(store, documents::now_unix_millis(clock));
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
    if (!run_maintenance_pass(*store, platform::system_clock(), platform::play_clock())) return;
  }
}

namespace {

const StartupStepRegistration ticker{
    STEP_MAINTENANCE_TICKER_THREAD, [](StartupContext& ctx) -> Status {
      std::thread(run_maintenance_ticker, runtime::WeakStore<runtime::Core>(ctx.store)).detach();
      return {};
    }};

}  // namespace
}  // namespace commands
