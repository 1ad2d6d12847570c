// Restart to update with an installer that stands in for the platform's.
#include "launcher_updates/restart_to_update.hpp"

#include <gtest/gtest.h>

#include <future>

#include "core/core.hpp"
#include "support/command_calls.hpp"
#include "support/core_records.hpp"
#include "support/launcher_update_fixtures.hpp"

namespace {

using test_support::call_command;
using test_support::UpdateWorld;

const std::string PACKAGE = std::string(
                                "\x7f"
                                "ELF") +
                            "new launcher";
constexpr const char* INSTALLER_FAILED =
    "!Could not start the update installer. Your current app is unchanged. Try restarting to "
    "update again.";

void make_ready(UpdateWorld& world) {
  world.stage("0.15.12", PACKAGE);
  launcher_updates::mark_update_ready(*world.updates, {"0.15.12", std::nullopt}, PACKAGE.size());
}

class RestartToUpdate : public ::testing::Test {
 protected:
  RestartToUpdate() { make_ready(world); }
  std::string restart() { return call_command(world.app, "launcher_update_restart"); }
  UpdateWorld world;
};

TEST(RestartRefusals, ChangeNothing) {
  const struct {
    const char* name;
    std::function<void(UpdateWorld&)> make;
    std::string reply;
  } cases[] = {
      {"tracked game",
       [](UpdateWorld& w) { (*w.store->lock())->running_games.edit()["zelda64"] = {}; },
       "!Close tracked games before restarting to update."},
      {"preparation",
       [](UpdateWorld& w) { (*w.store->lock())->running_preparations.edit()["openmw"] = {}; },
       "!Finish or cancel original-data preparation before restarting."},
      {"download",
       [](UpdateWorld& w) {
         test_support::put_download_job(**w.store->lock(), {.status = "downloading"});
       },
       "!Pause or finish game downloads and installs before restarting."},
      {"busy", [](UpdateWorld& w) { w.updates->busy = true; },
       "!Wait for the updater to finish checking or downloading."},
      {"no staged.json",
       [](UpdateWorld& w) { std::filesystem::remove(w.folder() / "staged.json"); },
       "!No downloaded update is ready. Check for updates first."},
      {"changed package", [](UpdateWorld& w) { w.write("package.exe", PACKAGE.substr(1) + "?"); },
       "!The saved update changed. Check again to replace it."},
      {"poisoned Core", [](UpdateWorld& w) { w.poison_core(); }, "!Library busy."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld w;
    make_ready(w);
    c.make(w);
    const bool was_busy = w.updates->busy;
    EXPECT_EQ(call_command(w.app, "launcher_update_restart"), c.reply);
    EXPECT_EQ(w.status().status, "ready");
    EXPECT_EQ(w.updates->busy.load(), was_busy);  // taken and given back, or never taken
    EXPECT_TRUE(w.installer.installs().empty());
    EXPECT_TRUE(w.exists("package.exe"));
  }
}

TEST_F(RestartToUpdate, AReleaseNoLongerNewerIsRemoved) {
  world.stage("0.15.11", PACKAGE);
  EXPECT_EQ(restart(), "!No downloaded update is ready. Check for updates first.");
  EXPECT_FALSE(world.exists("staged.json"));
  EXPECT_FALSE(world.exists("package.exe"));
}

TEST_F(RestartToUpdate, AFailedInstallIsReadyAgain) {
  world.set_offline(true);  // offline mode does not block a restart
  EXPECT_EQ(restart(), INSTALLER_FAILED);
  const auto installs = world.installer.installs();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].package, PACKAGE);
  EXPECT_EQ(installs[0].target, "/opt/lanternoak-testers/lanternoak-testers");
  EXPECT_EQ(world.status().status, "ready");
  EXPECT_EQ(world.status().error, std::nullopt);
  EXPECT_FALSE(world.updates->busy);
  EXPECT_TRUE(world.exists("package.exe"));
}

TEST_F(RestartToUpdate, TheHandOverRunsUnderTheCoreLockWhileInstalling) {
  std::string status_during;
  bool core_free_during = true;
  std::future<bool> waiter;  // outlives the install, so it can finish once the lock is free
  world.installer.during_install = [&] {
    status_during = world.status().status;
    // Another thread waiting for the Core does not get it while the
    // installer runs.
    waiter = std::async(std::launch::async, [&] { return world.store->lock().has_value(); });
    core_free_during = waiter.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
  };
  world.installer.outcome = {};
  EXPECT_EQ(restart(), "null");
  EXPECT_EQ(status_during, "installing");
  EXPECT_FALSE(core_free_during);
  EXPECT_EQ(world.status().status, "installing");
  EXPECT_TRUE(waiter.get());
}

}  // namespace
