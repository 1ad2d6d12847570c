// The setup hook: the Core from a fresh folder, the start-up steps of the
// other subsystems in their fixed order, `store` registered last.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/setup_application.hpp"
#include "app/window_hooks.hpp"
#include "commands/core_state.hpp"
#include "commands/startup_steps.hpp"
#include "core/core.hpp"
#include "runtime/registry.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"

namespace {

std::vector<std::string> order;
bool fail_updates = false;
int exit_runs = 0;

// Registered out of order on purpose: the steps run by their numbers.
void register_test_steps(runtime::Registry& registry) {
  registry.add<commands::StartupSteps>(
      {commands::STEP_MAINTENANCE_TICKER_THREAD, [](commands::StartupContext& ctx) -> Status {
         order.push_back("ticker");
         EXPECT_FALSE(ctx.app.states().get<commands::CoreStore>(commands::STORE_STATE))
             << "store comes after the threads";
         return {};
       }});
  registry.add<commands::StartupSteps>(
      {commands::STEP_UPDATES_STATE, [](commands::StartupContext& ctx) -> Status {
         order.push_back("updates");
         EXPECT_EQ(ctx.launcher_updates_folder, ctx.data_folder / "launcher-updates-v1");
         EXPECT_EQ(ctx.version, "0.15.11");
         if (fail_updates) return fail("Could not start the update checker.");
         return {};
       }});
  registry.add<commands::StartupSteps>(
      {commands::STEP_UPDATE_CHECKER_THREAD, [](commands::StartupContext&) -> Status {
         order.push_back("checker");
         return {};
       }});
  registry.add<commands::ExitSteps>(
      {commands::EXIT_PAUSE_DOWNLOADS, [](runtime::Core&) { ++exit_runs; }});
}

// Registers them from the suite's set-up, once: the suite runs again when the tests are
// repeated, and the steps would then run twice.
class SetupApplication : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool registered = (register_test_steps(runtime::Registry::process()), true);
    (void)registered;
  }
};

TEST_F(SetupApplication, RunsTheStepsInOrderAndRegistersTheStoreLast) {
  test_support::ScratchFolder scratch;
  order.clear();
  fail_updates = false;
  std::weak_ptr<commands::CoreStore> held;
  {
    commands::Application application({});
    ASSERT_TRUE(app::setup_application(application, scratch / "data"));
    EXPECT_EQ(order, (std::vector<std::string>{"updates", "checker", "ticker"}));
    auto store = application.states().get<commands::CoreStore>(commands::STORE_STATE);
    ASSERT_TRUE(store);
    held = store;
    EXPECT_TRUE(std::filesystem::exists(scratch / "data" / "preferences-v1.json"));

    exit_runs = 0;
    app::on_window_destroyed(application);
    EXPECT_EQ(exit_runs, 1);
  }
  // The background threads the real steps started hold the Core only while
  // they work. One still at work when this process runs its static
  // destructors would crash it (the launcher ends with _Exit instead), so
  // the test ends once they have let go.
  const auto deadline = test_support::hang_deadline();
  while (!held.expired() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(held.expired());
}

TEST_F(SetupApplication, AFailingStepEndsStartUpWithItsText) {
  test_support::ScratchFolder scratch;
  order.clear();
  fail_updates = true;
  commands::Application application({});
  auto result = app::setup_application(application, scratch / "data");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Could not start the update checker.");
  EXPECT_EQ(order, (std::vector<std::string>{"updates"}));
  EXPECT_FALSE(application.states().get<commands::CoreStore>(commands::STORE_STATE));
  exit_runs = 0;
  app::on_window_destroyed(application);  // no store: nothing to do
  EXPECT_EQ(exit_runs, 0);
}
}  // namespace
