#include "launcher_updates/launcher_update_state.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "core/core.hpp"
#include "launcher_updates/restart_blockers.hpp"
#include "launcher_updates/update_storage.hpp"
#include "runtime/state_version.hpp"
#include "support/command_calls.hpp"
#include "support/core_records.hpp"
#include "support/launcher_update_fixtures.hpp"

namespace {

using launcher_updates::LauncherUpdateStatus;
using test_support::call_command;
using test_support::UpdateWorld;

constexpr const char* FRESH =
    R"({"channel":"testers","currentVersion":"0.15.11","status":"idle","automatic":true,)"
    R"("version":null,"notes":"","downloaded":0,"total":null,"checkedAt":null,"error":null,)"
    R"("restartBlocked":null,"offline":false})";

TEST(LauncherUpdateStatus, AFreshStartRepliesWithTwelveKeysInOrder) {
  UpdateWorld world;
  EXPECT_EQ(call_command(world.app, "launcher_update_status"), FRESH);
}

TEST(LauncherUpdateStatus, FailureTextsBecomePausedOrError) {
  const struct {
    const char* text;
    const char* status;
    std::optional<std::string> error;
  } cases[] = {
      {"Update download paused", "paused", std::nullopt},
      {"Update download paused. Check again to retry.", "paused", std::nullopt},
      {"Update download paused in offline mode. Check again when online.", "paused", std::nullopt},
      {"Update download pause", "error", "Update download pause"},
      {"update download paused", "error", "update download paused"},
      {"Library busy.", "error", "Library busy."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UpdateWorld world;
    launcher_updates::mark_update_downloading(*world.updates, {"0.15.12", "Notes"});
    launcher_updates::set_update_total(*world.updates, 100);
    launcher_updates::set_update_downloaded(*world.updates, 40);
    launcher_updates::record_update_failure(*world.updates, "Earlier failure.");
    launcher_updates::record_update_failure(*world.updates, c.text);
    const auto s = world.status();
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.error, c.error);
    // How far the interrupted work came stays visible.
    EXPECT_EQ(s.version, "0.15.12");
    EXPECT_EQ(s.notes, "Notes");
    EXPECT_EQ(s.downloaded, 40u);
    EXPECT_EQ(s.total, 100u);
  }
}

TEST(LauncherUpdateStatus, ACheckClearsTheLastOfferButKeepsItsNotes) {
  UpdateWorld world;
  launcher_updates::mark_update_downloading(*world.updates, {"0.15.12", "Notes"});
  launcher_updates::set_update_total(*world.updates, 100);
  launcher_updates::set_update_downloaded(*world.updates, 40);
  launcher_updates::record_update_failure(*world.updates, "Broken.");
  launcher_updates::mark_update_checking(*world.updates);
  auto s = world.status();
  EXPECT_EQ(s.status, "checking");
  EXPECT_EQ(s.error, std::nullopt);
  EXPECT_EQ(s.version, std::nullopt);
  EXPECT_EQ(s.total, std::nullopt);
  EXPECT_EQ(s.downloaded, 0u);
  EXPECT_EQ(s.notes, "Notes");
  launcher_updates::mark_update_current(*world.updates);
  EXPECT_EQ(world.status().notes, "");
}

// The page holds the status reply while the state version stands, so every
// change of the record must move it; an operation that leaves the record as
// it was leaves the version too.
TEST(LauncherUpdateStatus, EveryChangeOfTheRecordMovesTheStateVersion) {
  using launcher_updates::LauncherUpdates;
  const struct {
    const char* what;
    std::function<void(LauncherUpdates&)> change;
    bool moves;
  } cases[] = {
      {"checking", [](LauncherUpdates& u) { launcher_updates::mark_update_checking(u); }, true},
      {"checked at", [](LauncherUpdates& u) { launcher_updates::stamp_update_checked_at(u); },
       true},
      {"current", [](LauncherUpdates& u) { launcher_updates::mark_update_current(u); }, true},
      {"downloading",
       [](LauncherUpdates& u) {
         launcher_updates::mark_update_downloading(u, {"0.15.12", "N"});
       },
       true},
      {"its total", [](LauncherUpdates& u) { launcher_updates::set_update_total(u, 100); }, true},
      {"how far it came",
       [](LauncherUpdates& u) { launcher_updates::set_update_downloaded(u, 40); }, true},
      {"ready",
       [](LauncherUpdates& u) {
         launcher_updates::mark_update_ready(u, {"0.15.12", "N"}, 9);
       },
       true},
      {"a failure",
       [](LauncherUpdates& u) { launcher_updates::record_update_failure(u, "Broken."); }, true},
      {"installing", [](LauncherUpdates& u) { launcher_updates::mark_update_installing(u); }, true},
      {"not installed", [](LauncherUpdates& u) { launcher_updates::mark_update_not_installed(u); },
       true},
      {"the automatic switch",
       [](LauncherUpdates& u) {
         ASSERT_TRUE(launcher_updates::save_launcher_update_options(u, false));
       },
       true},
      {"idle again", [](LauncherUpdates& u) { launcher_updates::mark_update_idle(u); }, false},
      {"nothing downloaded again",
       [](LauncherUpdates& u) { launcher_updates::set_update_downloaded(u, 0); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateWorld world;
    const auto version = runtime::next_state_version();
    c.change(*world.updates);
    EXPECT_EQ(runtime::state_version() > version, c.moves);
  }
}

TEST(LauncherUpdateStatus, OfflineModeShowsOverEveryStatusButReadyAndInstalling) {
  using launcher_updates::LauncherUpdates;
  const struct {
    const char* stored;
    void (*reach)(LauncherUpdates&);
  } statuses[] = {
      {"idle", [](LauncherUpdates& u) { launcher_updates::mark_update_idle(u); }},
      {"checking", [](LauncherUpdates& u) { launcher_updates::mark_update_checking(u); }},
      {"current", [](LauncherUpdates& u) { launcher_updates::mark_update_current(u); }},
      {"downloading",
       [](LauncherUpdates& u) {
         launcher_updates::mark_update_downloading(u, {"0.15.12", {}});
       }},
      {"paused",
       [](LauncherUpdates& u) {
         launcher_updates::record_update_failure(u, launcher_updates::UPDATE_PAUSED_OFFLINE);
       }},
      {"error", [](LauncherUpdates& u) { launcher_updates::record_update_failure(u, "Broken."); }},
      {"ready",
       [](LauncherUpdates& u) {
         launcher_updates::mark_update_ready(u, {"0.15.12", {}}, 9);
       }},
      {"installing", [](LauncherUpdates& u) { launcher_updates::mark_update_installing(u); }},
  };
  for (const auto& [stored, reach] : statuses) {
    SCOPED_TRACE(stored);
    UpdateWorld world;
    reach(*world.updates);
    ASSERT_EQ(world.status().status, stored);
    world.set_offline(true);
    const bool kept =
        std::string_view(stored) == "ready" || std::string_view(stored) == "installing";
    auto reply = launcher_updates::snapshot_launcher_update_status(*world.updates).value();
    EXPECT_EQ(reply.status, kept ? stored : "offline");
    EXPECT_TRUE(reply.offline);
    EXPECT_EQ(world.status().status, stored);  // the stored record is untouched
    EXPECT_FALSE(world.status().offline);
    world.set_offline(false);
    EXPECT_EQ(launcher_updates::snapshot_launcher_update_status(*world.updates)->status, stored);
  }
}

TEST(LauncherUpdateStatus, BlockersInTheirOrder) {
  const std::string games = "Close tracked games before restarting to update.";
  const std::string preparation = "Finish or cancel original-data preparation before restarting.";
  const std::string downloads = "Pause or finish game downloads and installs before restarting.";
  const struct {
    bool game, preparation;
    std::vector<const char*> jobs;
    std::optional<std::string> blocker;
  } cases[] = {
      {false, false, {}, std::nullopt},
      {false, false, {"failed", "paused", "cancelled", "complete"}, std::nullopt},
      {false, false, {"complete", "queued"}, downloads},
      {false, false, {"scheduled"}, downloads},
      {false, true, {"queued"}, preparation},
      {true, true, {"queued"}, games},
  };
  for (const auto& c : cases) {
    UpdateWorld world;
    {
      auto core = world.store->lock();
      if (c.game) (*core)->running_games.edit()["zelda64"] = {};
      if (c.preparation) (*core)->running_preparations.edit()["openmw"] = {};
      for (const char* status : c.jobs) test_support::put_download_job(**core, {.status = status});
    }
    const auto reply = launcher_updates::snapshot_launcher_update_status(*world.updates).value();
    EXPECT_EQ(reply.restart_blocked, c.blocker);
    EXPECT_FALSE(world.status().restart_blocked);
  }
}

TEST(LauncherUpdateStatus, PoisonedLocks) {
  {
    UpdateWorld world;
    world.poison_core();
    EXPECT_EQ(call_command(world.app, "launcher_update_status"), "!Library busy.");
    EXPECT_EQ(launcher_updates::ensure_update_may_continue(*world.updates, 0).error(),
              "Library busy.");
  }
  {
    UpdateWorld world;
    world.poison_status();
    EXPECT_EQ(call_command(world.app, "launcher_update_status"), "!Update state is busy.");
    EXPECT_EQ(call_command(world.app, "launcher_update_preferences", R"({"automatic":false})"),
              "!Update state is busy.");
    EXPECT_FALSE(world.exists("settings.json"));
    EXPECT_EQ(world.updates->settings_generation.load(), 0u);
    // The status operations do nothing and do not throw.
    launcher_updates::mark_update_checking(*world.updates);
    launcher_updates::record_update_failure(*world.updates, "Lost.");
  }
}

// A change of the record that throws leaves it as it was and its lock
// whole: the next check still reports.
TEST(LauncherUpdateStatus, AChangeThatThrowsLeavesTheRecordUsable) {
  UpdateWorld world;
  const auto before = world.status();
  EXPECT_THROW((void)launcher_updates::record_update_automatic(
                   *world.updates, false, []() -> Status { throw std::bad_alloc(); }),
               std::bad_alloc);
  EXPECT_EQ(world.status(), before);
  launcher_updates::mark_update_checking(*world.updates);
  EXPECT_EQ(world.status().status, "checking");
}

TEST(LauncherUpdateStatus, TheGuardStopsForASaveOrOfflineMode) {
  UpdateWorld world;
  EXPECT_TRUE(launcher_updates::ensure_update_may_continue(*world.updates, 0));
  EXPECT_EQ(launcher_updates::ensure_update_may_continue(*world.updates, 1).error(),
            "Update download paused. Check again to retry.");
  world.set_offline(true);
  EXPECT_EQ(launcher_updates::ensure_update_may_continue(*world.updates, 0).error(),
            "Update download paused in offline mode. Check again when online.");
  // A blocker plays no part in the guard.
  world.set_offline(false);
  (*world.store->lock())->running_games.edit()["zelda64"] = {};
  EXPECT_TRUE(launcher_updates::ensure_update_may_continue(*world.updates, 0));
}

}  // namespace
