// When the maintenance ticker has something to do, and that an idle ticker,
// asleep until a document changes, still lists a download that finishes.
#include "commands/maintenance_ticker.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/core.hpp"
#include "support/launch_fixtures.hpp"
#include "support/rested_core.hpp"

namespace {

downloads::Job finished_job() {
  downloads::Job j;
  j.id = "zelda64-1";
  j.game_id = "zelda64";
  j.title = "Zelda 64: Recompiled";
  j.release.tag = "v1.2.0";
  j.status = "complete";
  return j;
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
      {"a document changed since the last refresh",
       [](runtime::Core& c) { c.downloads.jobs = {finished_job()}; }},
  };
  for (const auto& c : cases) {
    auto core = rested_core();
    c.change(core);
    EXPECT_FALSE(commands::maintenance_idle(core)) << c.what;
  }
}

TEST_F(MaintenanceTicker, AnIdleTickerListsADownloadThatFinishes) {
  std::thread ticker(commands::run_maintenance_ticker, runtime::WeakStore<runtime::Core>(store));
  auto& changed = runtime::state_changed();
  while (changed.sleepers() == 0) std::this_thread::yield();  // asleep, idle

  ASSERT_TRUE(
      store->with_lock([](runtime::Core& core) { core.downloads.jobs = {finished_job()}; }));
  const auto listed = [&] { return (*store->lock())->notifications.history->items.size() == 1; };
  for (auto seen = changed.rings(); !listed(); seen = changed.rings())
    (void)changed.wait_after(seen, std::chrono::seconds(60));
  EXPECT_EQ((*store->lock())->notifications.history->items[0].title,
            "Zelda 64: Recompiled installed");

  // A poisoned Core ends the thread at its next look.
  store->poison();
  changed.ring();
  ticker.join();
}

}  // namespace
