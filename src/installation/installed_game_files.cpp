#include "installation/installed_game_files.hpp"

#include <sys/stat.h>

#include "commands/command_tasks.hpp"
#include "core/busy_guard.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_entries.hpp"
#include "text/hex_digest.hpp"

namespace library {
namespace {

downloads::VerificationReport verify_custom_executable(const Entry& entry) {
  const auto inspected = inspect_executable(entry.executable);
  const bool healthy = inspected && runtime::same_digest(inspected->sha256, entry.sha256);
  downloads::VerificationReport report{1, healthy ? 1u : 0u, {}, {}};
  struct stat info {};
  if (::stat(entry.executable.c_str(), &info) != 0) {
    report.missing.emplace_back(SELECTED_EXECUTABLE);
  } else if (!healthy) {
    report.changed.emplace_back(SELECTED_EXECUTABLE);
  }
  return report;
}

}  // namespace

Result<downloads::VerificationReport> verify_game_blocking(
    const runtime::SharedStore<runtime::Core>& store, std::string_view game_id) {
  // Held while every file is hashed: the busy guard's answer stays true.
  auto core = TRY(store->lock());
  TRY(runtime::ensure_game_idle(*core, game_id));
  const Entry* entry = find_library_entry(core->library, game_id);
  if (!entry) return fail("Add this game first.");
  if (!entry->managed) return verify_custom_executable(*entry);
  return downloads::verify_installed_files(entry->managed->current);
}

Result<downloads::VerificationReport> verify_game_body(
    const runtime::SharedStore<runtime::Core>& store, std::string game_id, const VerifyWork& work) {
  return commands::run_blocking<downloads::VerificationReport>(
      [store, game_id = std::move(game_id), work] { return work(store, game_id); },
      "Verification stopped unexpectedly.");
}

Result<std::string> uninstall_game_files(const runtime::SharedStore<runtime::Core>& store,
                                         std::string_view game_id) {
  // Held while every file is hashed and deleted, for the same reason.
  auto core = TRY(store->lock());
  TRY(runtime::ensure_game_idle(*core, game_id));
  const Entry* entry = find_library_entry(core->library, game_id);
  if (!entry) return fail("Game not installed.");
  if (!entry->managed) {
    return fail("Imported files are managed outside Dorvo. Remove the library shortcut instead.");
  }
  const auto games = core->data_folder / "games";
  downloads::RemovalCounts sum;
  auto add = [&](const InstalledVersion& version, downloads::ExecutableRemoval which) -> Status {
    const auto counts = TRY(downloads::remove_engine_files(version, games, which));
    sum.removed += counts.removed;
    sum.kept += counts.kept;
    return {};
  };
  // A run cut short keeps the entry; its executable goes last of all, so the
  // entry never names a missing executable while files are still going.
  const InstalledVersion& current = entry->managed->current;
  TRY(add(current, downloads::ExecutableRemoval::skip));
  for (const auto& version : entry->managed->previous) {
    TRY(add(version, downloads::ExecutableRemoval::with_others));
  }
  TRY(add(current, downloads::ExecutableRemoval::only));
  TRY(remove_library_entry(core->library, game_id));
  return "Removed " + std::to_string(sum.removed) +
         " unchanged engine files. Preserved saves, unknown files and " + std::to_string(sum.kept) +
         " changed engine files in the game folders.";
}

}  // namespace library
