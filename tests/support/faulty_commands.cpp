/*
 * Commands that fail at chosen points, so tests can see what remains of the core's state
 * afterwards. One saves an edit and may then set up an allocation failure, one throws just after a
 * save, and one throws midway through unsaved changes. register_faulty_commands() adds them to the
 * process-wide registry, and must run before a test calls them by name.
 */
#include "support/faulty_commands.hpp"

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>

#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "documents/unix_millis.hpp"
#include "preferences/preferences_saving.hpp"
#include "support/failing_allocations.hpp"

namespace test_support {

namespace {

Result<commands::JsonText> saved_edit(const commands::SharedCore& store, const std::string& game_id,
                                      const std::string& notes, bool fail_after) {
  {
    // The inner scope releases the core before the reply is built, so whatever fails later does so
    // with the edit saved and the lock free.
    auto core = TRY(store->lock());
    auto document = preferences::clone_preferences_document(core->preferences);
    document.games[game_id].notes = notes;
    TRY(preferences::save_preferences_document(core->preferences, std::move(document),
                                               documents::now_unix_millis()));
  }
  commands::JsonText reply{runtime::ReplyText("true")};
  // Comes last on purpose: an earlier call could make the save or the reply's own construction
  // fail instead.
  if (fail_after) fail_allocation(1);
  return reply;
}

Status throws_after_save(const commands::SharedCore& store, const std::string& game_id,
                         const std::string& notes) {
  auto core = TRY(store->lock());
  auto document = preferences::clone_preferences_document(core->preferences);
  document.games[game_id].notes = notes;
  TRY(preferences::save_preferences_document(core->preferences, std::move(document),
                                             documents::now_unix_millis()));
  // Set after the save and never saved itself, so a test can tell the saved notes from a change
  // made in memory only. The throw happens while the core is still locked.
  core->warning = std::string("Never kept.");
  throw std::runtime_error("a fault after the save");
}

// Changes several separate parts of the core in place, without saving, and then throws with the
// lock held. A test can check each part for leftovers.
Status throws_holding_core(const commands::SharedCore& store) {
  auto core = TRY(store->lock());
  auto document = preferences::clone_preferences_document(core->preferences);
  document.games["zelda64"].notes = "never kept";
  // Assigned directly instead of through save_preferences_document(), so memory now differs from
  // what was last saved.
  core->preferences.document = std::move(document);
  downloads::Job job;
  job.id = "never-kept";
  job.game_id = "zelda64";
  job.status = "queued";
  core->downloads.jobs.edit().push_back(job);
  core->warning = std::string("Never kept.");
  core->running_games.edit().emplace("zelda64", launching::TrackedProcess{.pid = 4242, .started_at = 1});
  core->community_session = hub::CommunitySession{std::string(64, 'a'), {}};
  core->automatic_progress.sync_backoff_seconds = 480;
  throw std::runtime_error("a fault part-way through a change");
}

}  // namespace

void register_faulty_commands() {
  // The registry outlives any single test, so repeated calls must not add the same names twice.
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = runtime::Registry::process();
    // The order matches saved_edit()'s parameters: store, game id, notes, fail flag. The sync and
    // async commands share both the list and the function, so they differ only in how they are
    // run.
    const auto edit_params =
        commands::params(commands::store, commands::text("gameId"), commands::text("notes"),
                         commands::boolean("failAfter"));
    registry.add<commands::Commands>(
        commands::sync_command(std::string(SAVED_EDIT), edit_params, &saved_edit));
    registry.add<commands::Commands>(
        commands::async_command(std::string(SAVED_EDIT_ASYNC), edit_params, &saved_edit));
    registry.add<commands::Commands>(commands::sync_command(
        std::string(THROWS_HOLDING_CORE), commands::params(commands::store), &throws_holding_core));
    registry.add<commands::Commands>(commands::async_command(std::string(THROWS_HOLDING_CORE_ASYNC),
                                                             commands::params(commands::store),
                                                             &throws_holding_core));
    registry.add<commands::Commands>(commands::sync_command(
        std::string(THROWS_AFTER_SAVE),
        commands::params(commands::store, commands::text("gameId"), commands::text("notes")),
        &throws_after_save));
  });
}

}  // namespace test_support
