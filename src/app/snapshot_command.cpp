// The command `snapshot`: the state document for the page.
#include "app/registration.hpp"
#include "app/snapshot.hpp"
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"

namespace {

Result<commands::JsonText> snapshot_command(commands::Application& application,
                                            const commands::SharedCore& store,
                                            std::optional<bool> include_releases) {
  auto text = TRY(app::snapshot(*store, include_releases, application.clock()));
  return commands::JsonText{std::move(text)};
}

}  // namespace

namespace app {

void register_snapshot_command(runtime::Registry& registry) {
  registry.add<commands::Commands>(
      commands::sync_command("snapshot",
                             commands::params(commands::application, commands::store,
                                              commands::opt_bool("includeReleases")),
                             &snapshot_command));
}

}  // namespace app
