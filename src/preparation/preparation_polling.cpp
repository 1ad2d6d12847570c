/*
 * Moves each running preparation to a finished item once its extractor is seen to have exited, and
 * ends extractors on request or at exit. A cancel only terminates the process: the job stays in
 * `running_preparations`, so a later settling picks up the exit code and records it. Stopping at
 * exit empties that map first, so those runs leave no finished item. The hooks registered at the
 * end tie settling to the ticker and to exit, tell the ticker whether there is work, and keep the
 * shown seconds moving.
 */
#include "preparation/preparation_polling.hpp"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/maintenance_ticker.hpp"
#include "commands/startup_steps.hpp"
#include "launching/tracked_children.hpp"
#include "library/library_entries.hpp"
#include "preparation/registration.hpp"

namespace preparation {
namespace {

// A run that ended with 0: the current version is marked prepared. A game
// no longer in the library has nothing to mark; a failed save is a failed
// run, with the save's text as the warning.
bool record_prepared(runtime::Core& core, const std::string& game_id) {
  const library::Entry* stored = library::find_library_entry(core.library, game_id);
  if (!stored) return true;
  // The change is made on a copy and goes back through the upsert. An entry without `managed` is
  // saved as it was and still counts as recorded.
  library::Entry entry = *stored;
  if (entry.managed) entry.managed->current.data_prepared = true;
  auto saved = library::upsert_library_entry(core.library, std::move(entry));
  if (!saved) core.warning = saved.error();
  return bool(saved);
}

}  // namespace

void settle_preparations(runtime::Core& core, const platform::Clock& clock) {
  if (core.running_preparations.empty()) return;
  // The ids are collected first because the loop erases from the map it would otherwise be
  // walking.
  std::vector<std::string> ids;
  for (const auto& [game_id, job] : core.running_preparations) ids.push_back(game_id);
  for (const auto& game_id : ids) {
    const auto found = core.running_preparations.find(game_id);
    if (found == core.running_preparations.end()) continue;
    const PreparationJob job = found->second;
    auto* child = launching::tracked_child(job.pid);
    // Without its process the run can never be seen to end; it counts as
    // one that failed.
    std::optional<std::int32_t> exit_code = STOPPED_EXTRACTOR_EXIT_CODE;
    if (child) {
      auto state = child->poll_exit();
      // A failed poll is treated like a child that is still running: the job stays in place and is
      // polled again by the next call.
      if (!state || !*state) continue;
      exit_code = *state;
    }
    // The library is touched only after exit code 0. Code 3 gives "failed" without a save, and
    // code 0 followed by a failed save gives "failed" too.
    const bool complete = *exit_code == 0 && record_prepared(core, game_id);
    // Replaces the item of an earlier run, so a game has at most one finished item.
    core.finished_preparations.edit().insert_or_assign(
        game_id, preparation::PreparationStatusItem{
                     game_id, complete ? "complete" : "failed",
                     platform::whole_seconds_between(job.started, clock.monotonic_now()),
                     std::string(complete ? preparation::PREPARATION_COMPLETE_MESSAGE
                                          : preparation::PREPARATION_FAILED_MESSAGE)});
    launching::release_tracked_child(job.pid);
    core.running_preparations.edit().erase(game_id);
  }
}

void end_extractor(platform::ChildProcess& child) {
  // If the terminate call fails there is no exit to expect, so the wait is skipped.
  if (!child.terminate(STOPPED_EXTRACTOR_EXIT_CODE)) return;
  const auto deadline = std::chrono::steady_clock::now() + EXTRACTOR_STOP_WAIT;
  while (std::chrono::steady_clock::now() < deadline) {
    auto state = child.poll_exit();
    // Returns on a failed poll as well as on an exit; otherwise the child is polled again every 5
    // ms until the deadline.
    if (!state || *state) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void stop_extractors(runtime::Core& core) {
  // Takes all the jobs and leaves the map empty in one step, so a settling that runs later finds
  // nothing to record. The waits below come one after another, so several slow extractors add up
  // their waits.
  auto running = std::exchange(core.running_preparations.edit(), {});
  for (const auto& [game_id, job] : running) {
    if (auto* child = launching::tracked_child(job.pid)) end_extractor(*child);
    // A child that has not gone yet is collected in the background.
    launching::release_tracked_child(job.pid);
  }
}

Status cancel_preparation(runtime::Core& core, std::string_view game_id) {
  const auto found = core.running_preparations.find(std::string(game_id));
  if (found == core.running_preparations.end()) return fail("Preparation has already ended.");
  auto* child = launching::tracked_child(found->second.pid);
  // A child no longer held has ended already, which counts as stopped.
  if (child && !child->terminate(STOPPED_EXTRACTOR_EXIT_CODE)) {
    return fail("Could not stop the extractor.");
  }
  return {};
}

void register_preparation_polling(runtime::Registry& registry) {
  registry.add<commands::TickSteps>(
      {commands::TICK_SETTLE_PREPARATIONS,
       [](runtime::Core& core, const platform::Clock& clock, const platform::Clock&) {
         settle_preparations(core, clock);
       }});
  registry.add<commands::TickWorkChecks>(
      [](const runtime::Core& core) { return !core.running_preparations.empty(); });
  registry.add<commands::TickClockViews>([](runtime::Core& core, const platform::Clock& clock) {
    return commands::show_seconds_of(core.running_preparations, clock.monotonic_now());
  });
  registry.add<commands::ExitSteps>({commands::EXIT_POLL_PREPARATIONS, [](runtime::Core& core) {
                                       // Exit steps are handed no clock, unlike tick steps, so the
                                       // system clock is named here.
                                       settle_preparations(core, platform::system_clock());
                                     }});
  registry.add<commands::ExitSteps>({commands::EXIT_STOP_PREPARATIONS, &stop_extractors});
}

}  // namespace preparation
