// The command `snapshot`: the state document for the page.
#include "app/command_registry.hpp"
#include "app/core_state.hpp"
#include "app/snapshot.hpp"

namespace {

Result<app::JsonText> snapshot_command(const app::SharedCore& store,
                                       std::optional<bool> include_releases) {
  auto text = app::snapshot(*store, include_releases);
  if (!text) return fail(std::move(text.error()));
  return app::JsonText{std::move(*text)};
}

const app::CommandRegistration registered{app::sync_command(
    "snapshot", app::params(app::store, app::opt_bool("includeReleases")), &snapshot_command)};

}  // namespace
