// The commands that move library backups between the library and files the
// user picks: exporting, and merging one back. The dialogs and the hashing
// run without the Core lock; only the checks and the changes hold it.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "backup/backup.hpp"
#include "backup/registration.hpp"
#include "commands/ask_local_path.hpp"
#include "commands/command_registry.hpp"
#include "commands/command_tasks.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "documents/document_store.hpp"
#include "documents/unix_millis.hpp"
#include "runtime/store.hpp"

namespace {

constexpr std::string_view INTERRUPTED = "The file work was interrupted.";

const platform::FileFilter BACKUP_FILTER{"Library backup", {"json"}};

Result<bool> export_backup(commands::Application& app, const commands::SharedCore& store) {
  const auto answer = TRY(commands::ask_local_path(app, platform::DialogKind::save_file,
                                                   {.title = "Export local library backup",
                                                    .filters = {BACKUP_FILTER},
                                                    .default_name = "lanternoak-library.json",
                                                    .start_folder = {}},
                                                   "Choose a local file."));
  if (!answer) return false;
  auto core = TRY(store->lock());
  // The temporary name beside the chosen file is the user's place, not ours.
  TRY(documents::save_local_document(*answer, backup::make_backup(*core),
                                     backup::MAX_BACKUP_FILE_BYTES, platform::local_file_system(),
                                     documents::TemporaryName::users));
  return true;
}

Result<std::string> import_backup(commands::Application& app, const commands::SharedCore& store) {
  const auto answer = TRY(commands::ask_local_path(app, platform::DialogKind::open_file,
                                                   {.title = "Merge a local library backup",
                                                    .filters = {BACKUP_FILTER},
                                                    .default_name = {},
                                                    .start_folder = {}},
                                                   "Choose a local file."));
  if (!answer) return std::string(backup::BACKUP_IMPORT_CANCELLED);
  auto backup = TRY(backup::read_backup(*answer, documents::now_unix_millis()));

  std::set<std::string> existing;
  {
    auto core = TRY(store->lock());
    // Refused early so nothing is hashed in vain; checked again below.
    if (backup::backup_merge_blocked(*core)) return fail(std::string(backup::BACKUP_BLOCKED));
    for (const auto& [id, entry] : core->library.entries) existing.insert(id);
  }
  // Hashing up to 500 executables under the lock would stall every other
  // command; the merge re-checks that each file is still the one hashed.
  using Checks = std::map<std::string, backup::ExecutableCheck>;
  const auto checks = TRY(commands::run_blocking<Checks>(
      [&backup, &existing]() -> Result<Checks> {
        return backup::check_backup_executables(backup, existing);
      },
      INTERRUPTED));

  auto core = TRY(store->lock());
  auto counts = TRY(backup::merge_backup(*core, backup, checks, documents::now_unix_millis()));
  return backup::backup_summary(counts);
}

}  // namespace

namespace backup {

void register_backup_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::async_command(
      "export_backup", commands::params(commands::application, commands::store), &export_backup));
  registry.add<commands::Commands>(commands::async_command(
      "import_backup", commands::params(commands::application, commands::store), &import_backup));
}

}  // namespace backup
