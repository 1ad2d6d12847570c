// The commands of the covers: choosing a picture the user picks for a game,
// and handing the stored covers to the page. The dialog and the decoding run
// without the Core lock; only the storing holds it.
#include <map>
#include <string>

#include "commands/ask_local_path.hpp"
#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "covers/covers.hpp"
#include "covers/registration.hpp"
#include "documents/unix_millis.hpp"
#include "runtime/store.hpp"

namespace {

constexpr std::string_view INTERRUPTED = "The file work was interrupted.";

Status choose_cover(commands::Application& app, const commands::SharedCore& store,
                    const std::string& game_id) {
  const auto answer =
      TRY(commands::ask_local_path(app, platform::DialogKind::open_file,
                                   {.title = "Choose local game artwork",
                                    .filters = {{"Artwork", {"png", "jpg", "jpeg", "webp"}}},
                                    .default_name = {},
                                    .start_folder = {}},
                                   "Choose a local image."));
  if (!answer) return {};
  auto png = TRY(commands::run_blocking<std::string>(
      [path = *answer] { return covers::prepare_cover_png(path); }, INTERRUPTED));
  auto core = TRY(store->lock());
  return covers::store_cover(*core, game_id, png, documents::now_unix_millis());
}

Result<std::map<std::string, std::string>> local_covers(const commands::SharedCore& store) {
  auto core = TRY(store->lock());
  return covers::local_cover_images(*core);
}

}  // namespace

namespace covers {

void register_cover_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::async_command(
      "choose_cover",
      commands::params(commands::application, commands::store, commands::text("gameId")),
      &choose_cover));
  registry.add<commands::Commands>(
      commands::sync_command("local_covers", commands::params(commands::store), &local_covers));
}

}  // namespace covers
