// The command `snapshot`: the state document for a caller that holds
// nothing, and for a page that says what it holds (`holds`) the update
// document of state_update.hpp.
#include "app/registration.hpp"
#include "app/snapshot.hpp"
#include "app/state_update.hpp"
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"

namespace {

Result<commands::JsonText> snapshot_command(commands::Application& application,
                                            const commands::SharedCore& store,
                                            std::optional<bool> include_releases,
                                            std::optional<app::StateHolding> holds) {
  if (holds) {
    auto text = TRY(app::state_update(*store, include_releases.value_or(true), holds,
                                      application.clock(), app::sent_states()));
    return commands::JsonText{std::move(text)};
  }
  auto text = TRY(app::snapshot(*store, include_releases, application.clock()));
  return commands::JsonText{std::move(text)};
}

}  // namespace

namespace app {

void register_snapshot_command(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "snapshot",
      commands::params(commands::application, commands::store,
                       commands::opt_bool("includeReleases"),
                       commands::opt_record<StateHolding>("holds")),
      &snapshot_command));
}

}  // namespace app
