// The asynchronous commands that point the launcher at files through native
// dialogs: adding an executable and choosing a game's working folder. The
// dialog is shown without the Core lock; the lock is taken before it (for
// the guard and the title) and after it (for the change).
#include "catalogue/catalogue.hpp"
#include "commands/ask_local_path.hpp"
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/busy_guard.hpp"
#include "core/core.hpp"
#include "documents/unix_millis.hpp"
#include "library/entry_view.hpp"
#include "library/executable_import.hpp"
#include "library/library_entries.hpp"
#include "library/registration.hpp"
#include "runtime/store.hpp"
#include "text/user_text.hpp"

namespace {

Result<std::optional<library::LibraryEntryView>> import_executable(
    commands::Application& app, const commands::SharedCore& store,
    const std::optional<std::string>& id_arg, const std::optional<std::string>& title_arg) {
  std::string game_id;
  std::string title;
  if (id_arg) {
    game_id = *id_arg;
    auto core = TRY(store->lock());
    TRY(core::ensure_game_idle(*core, game_id));
    if (auto project = catalogue::find_catalogue_project(game_id)) {
      title = project->title;
    } else if (auto entry = core->library.entries.find(game_id);
               entry != core->library.entries.end()) {
      title = entry->second.title;
    } else {
      return fail("Unknown game.");
    }
  } else {
    auto checked =
        TRY(text::validate_user_text(title_arg.value_or(""), library::MAX_GAME_TITLE_CHARS));
    if (checked.empty()) return fail("Give your game a title.");
    title = std::move(checked);
    // The id is chosen after the dialog, under the lock that stores it.
  }

  const auto answer = TRY(commands::ask_local_path(app, platform::DialogKind::open_file,
                                                   {.title = "Choose the executable for " + title,
                                                    .filters = {{"Windows executable", {"exe"}}},
                                                    .default_name = {},
                                                    .start_folder = {}},
                                                   "Choose a local executable."));
  if (!answer) return std::optional<library::LibraryEntryView>{};

  auto core = TRY(store->lock());
  if (!id_arg) game_id = library::free_custom_game_id(core->library, documents::now_unix_millis());
  TRY(core::ensure_game_idle(*core, game_id));
  // The executable is inspected and hashed under the lock: the entry must be
  // stored for exactly the file that was checked, and a second import of the
  // same game must not interleave with this one.
  auto stored = TRY(library::import_local_executable(core->library, game_id, title, *answer,
                                                     documents::now_unix_millis(),
                                                     library::own_executable_path()));
  return std::optional(library::to_entry_view(std::move(stored)));
}

Status choose_working_directory(commands::Application& app, const commands::SharedCore& store,
                                const std::string& game_id, bool reset) {
  std::optional<std::filesystem::path> folder;
  if (!reset) {
    folder = TRY(commands::ask_local_path(app, platform::DialogKind::pick_folder,
                                          {.title = "Choose the game's working folder",
                                           .filters = {},
                                           .default_name = {},
                                           .start_folder = {}},
                                          "Choose a local folder."));
    if (!folder) return {};
  }
  auto core = TRY(store->lock());
  TRY(core::ensure_current_version_idle(*core, game_id));
  return library::set_working_directory(core->library, game_id, folder);
}

}  // namespace

namespace library {

void register_executable_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::async_command(
      "import_executable",
      commands::params(commands::application, commands::store, commands::opt_text("gameId"),
                       commands::opt_text("title")),
      &import_executable));
  registry.add<commands::Commands>(commands::async_command(
      "choose_working_directory",
      commands::params(commands::application, commands::store, commands::text("gameId"),
                       commands::boolean("reset")),
      &choose_working_directory));
}

}  // namespace library
