// When the maintenance ticker has something to do, and that an idle ticker,
// asleep until a document changes, still lists a download that finishes,
// also while its clock step throws.
#include "commands/maintenance_ticker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/core.hpp"
#include "runtime/registry.hpp"
#include "support/core_records.hpp"
#include "support/launch_fixtures.hpp"
#include "support/rested_core.hpp"

namespace {

// A download of zelda64 that finished.
void put_finished_job(runtime::Core& core) {
  test_support::put_download_job(core, {.status = "complete",
                                        .id = "zelda64-1",
                                        .game_id = "zelda64",
                                        .title = "Zelda 64: Recompiled",
                                        .tag = "v1.2.0"});
}

// Whether the clock view below throws: a fault in the step that shows the
// seconds of running games and preparations anew.
std::atomic<bool> clock_view_throws{false};

void register_throwing_clock_view() {
  static std::once_flag once;
  std::call_once(once, [] {
    runtime::Registry::process().add<commands::TickClockViews>(
        [](runtime::Core&, const platform::Clock&) -> commands::ClockShown {
          if (clock_view_throws) throw std::runtime_error("a fault in a clock view");
          return {};
        });
  });
}

class MaintenanceTicker : public ::testing::Test {
 protected:
  MaintenanceTicker() : store(runtime::make_shared_store(rested_core())) {}

  runtime::Core rested_core() { return test_support::make_rested_test_core(scratch / "data"); }

  test_support::ScratchFolder scratch;
  runtime::SharedStore<runtime::Core> store;
};

TEST_F(MaintenanceTicker, IsIdleOnlyWithNothingToSettleOrDerive) {
  EXPECT_TRUE(commands::maintenance_idle(rested_core()));
  const struct {
    const char* what;
    void (*change)(runtime::Core&);
  } cases[] = {
      {"a tracked game", [](runtime::Core& c) { c.running_games.edit()["zelda64"] = {}; }},
      {"a running preparation",
       [](runtime::Core& c) { c.running_preparations.edit()["zelda64"] = {}; }},
      {"a document changed since the last refresh", [](runtime::Core& c) { put_finished_job(c); }},
  };
  for (const auto& c : cases) {
    auto core = rested_core();
    c.change(core);
    EXPECT_FALSE(commands::maintenance_idle(core)) << c.what;
  }
}

// With every look at the clock views throwing, the ticker goes on with its
// passes all the same.
TEST_F(MaintenanceTicker, AnIdleTickerListsADownloadThatFinishes) {
  register_throwing_clock_view();
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "the clock step throws" : "as it is");
    test_support::ScratchFolder own;
    store = runtime::make_shared_store(test_support::make_rested_test_core(own / "data"));
    clock_view_throws = throws;
    std::thread ticker([weak = runtime::WeakStore<runtime::Core>(store)] {
      commands::run_maintenance_ticker(weak);
    });
    auto& changed = runtime::state_changed();
    while (changed.sleepers() == 0) std::this_thread::yield();  // asleep, idle

    ASSERT_TRUE(store->with_lock([](runtime::Core& core) { put_finished_job(core); }));
    const auto listed = [&] { return (*store->lock())->notifications.history->items.size() == 1; };
    for (auto seen = changed.rings(); !listed(); seen = changed.rings())
      (void)changed.wait_after(seen, std::chrono::seconds(60));
    EXPECT_EQ((*store->lock())->notifications.history->items[0].title,
              "Zelda 64: Recompiled installed");

    // A poisoned Core ends the thread at its next look.
    store->poison();
    changed.ring();
    ticker.join();
    clock_view_throws = false;
  }
}

}  // namespace
