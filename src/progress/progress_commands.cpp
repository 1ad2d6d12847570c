// The page's progress commands: bind or reset a game's save folder, and run a
// progress pass now. The pass runs on the blocking pool, without the lock.
#include <filesystem>
#include <optional>
#include <string>

#include "commands/ask_local_path.hpp"
#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "progress/achievement_registry.hpp"
#include "progress/progress_check.hpp"
#include "progress/progress_sources.hpp"
#include "progress/registration.hpp"

namespace progress {
namespace {

constexpr std::string_view NO_AUTOMATIC_READER =
    "This game does not yet have a reviewed automatic progress reader.";

// Uses the pool because progress_check_blocking may sit waiting for another pass to end. The job
// captures its own copy of `store`, not a reference to the caller's variable.
Status run_pass(const commands::SharedCore& store) {
  return commands::run_blocking<void>(
      [store]() -> Status {
        progress_check_blocking(store);
        return {};
      },
      PROGRESS_CHECK_INTERRUPTED);
}

// The reader check comes before the dialog, so a game without one fails without asking for a
// folder. With `reset` no dialog opens and `folder` stays empty, which set_progress_source takes
// as removing the binding.
Status choose_progress_source(commands::Application& app, const commands::SharedCore& store,
                              const std::string& game_id, bool reset) {
  const json::Value* series = find_registry_series(bundled_achievement_registry(), game_id);
  if (series == nullptr || !series_has_progress_reader(*series))
    return fail(std::string(NO_AUTOMATIC_READER));
  std::optional<std::filesystem::path> folder;
  if (!reset) {
    folder = TRY(commands::ask_local_path(app, platform::DialogKind::pick_folder,
                                          {.title = "Choose this game's save folder (read only)",
                                           .filters = {},
                                           .default_name = {},
                                           .start_folder = {}},
                                          "Choose a local save folder."));
    // No folder came back: end in success with nothing changed. Going on would hand an empty
    // `folder` to set_progress_source and erase an existing binding.
    if (!folder) return {};
  }
  {
    auto core = TRY(store->lock());
    TRY(set_progress_source(core->automatic_progress, game_id, folder));
  }
  // The block above has released the lock, which the pass must take for itself. A pass begun under
  // different bindings drops its results in store_results, and progress_check_blocking then runs
  // another with the new ones.
  return run_pass(store);
}

Status check_game_progress(const commands::SharedCore& store) {
  return run_pass(store);
}

}  // namespace

void register_progress_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::async_command(
      "choose_progress_source",
      commands::params(commands::application, commands::store, commands::text("gameId"),
                       commands::boolean("reset")),
      &choose_progress_source));
  registry.add<commands::Commands>(commands::async_command(
      "check_game_progress", commands::params(commands::store), &check_game_progress));
}

}  // namespace progress
