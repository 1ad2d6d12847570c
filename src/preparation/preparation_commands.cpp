// The commands that start and stop the preparation of a game's original
// data. The ISO is chosen without the Core lock; the checks, the start of
// the extractor and its record run under one lock taken after the dialog.
#include "commands/ask_local_path.hpp"
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/busy_guard.hpp"
#include "core/core.hpp"
#include "preparation/original_data_preparation.hpp"
#include "preparation/preparation_polling.hpp"
#include "preparation/registration.hpp"
#include "runtime/store.hpp"

namespace {

Result<std::optional<std::uint32_t>> prepare_original_data(commands::Application& app,
                                                           const commands::SharedCore& store,
                                                           const std::string& game_id) {
  {
    auto core = TRY(store->lock());
    TRY(core::ensure_current_version_idle(*core, game_id));
    TRY(preparation::check_preparation_project(game_id));
  }
  const auto chosen =
      TRY(commands::ask_local_path(app, platform::DialogKind::open_file,
                                   {.title = "Choose your original PS2 ISO for OpenGOAL",
                                    .filters = {{"PS2 disc image", {"iso"}}},
                                    .default_name = {},
                                    .start_folder = {}},
                                   "Choose a local ISO file."));
  if (!chosen) return std::optional<std::uint32_t>{};
  auto core = TRY(store->lock());
  return std::optional(TRY(preparation::run_original_data_preparation(*core, game_id, *chosen)));
}

Status cancel_preparation_command(const commands::SharedCore& store, const std::string& game_id) {
  auto core = TRY(store->lock());
  return preparation::cancel_preparation(*core, game_id);
}

}  // namespace

namespace preparation {

void register_preparation_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::async_command(
      "prepare_original_data",
      commands::params(commands::application, commands::store, commands::text("gameId")),
      &prepare_original_data));
  registry.add<commands::Commands>(commands::sync_command(
      "cancel_preparation", commands::params(commands::store, commands::text("gameId")),
      &cancel_preparation_command));
}

}  // namespace preparation
