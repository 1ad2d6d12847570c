#include "installation/installation.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/busy_guard.hpp"
#include "documents/unix_millis.hpp"
#include "downloads/download_queue.hpp"
#include "installation/copy_bounds.hpp"
#include "installation/installed_files.hpp"
#include "installation/leftover_stagings.hpp"
#include "installation/staging.hpp"
#include "installation/unkept_copies.hpp"
#include "installation/user_file_preservation.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_entries.hpp"
#include "platform/fs.hpp"
#include "runtime/free_heap.hpp"
#include "text/ascii_text.hpp"
#include "text/hex_digest.hpp"

namespace installation {
namespace {

namespace fs = std::filesystem;

struct RunFolders {
  fs::path games;
  fs::path game;
  fs::path staging;
  fs::path version;
  fs::path journal;
};

Result<RunFolders> prepare_game_folder(const fs::path& data_folder, const downloads::Job& job,
                                       std::uint64_t stamp) {
  RunFolders folders;
  folders.games = data_folder / "games";
  folders.game = folders.games / job.game_id;
  // Each folder made is flushed into its parent before the run's files go in.
  if (!platform::local_file_system().create_folders(folders.game)) {
    return fail("Could not create the game library.");
  }
  if (library::is_link_path(folders.game) || library::is_link_path(folders.games)) {
    return fail("Managed game folders cannot be links.");
  }
  const std::string suffix = std::to_string(job.asset.id) + "-" + std::to_string(stamp);
  folders.staging = folders.game / ("stage-" + suffix);
  folders.version = folders.game / ("release-" + suffix);
  folders.journal = folders.game / (std::string(STAGING_JOURNAL_PREFIX) + suffix);
  return folders;
}

// Extracting and recording a many-file package frees megabytes (the checks'
// path keys, the library's copies of a large manifest); whatever the
// outcome, they go back to the system rather than staying resident.
struct FreeHeapGivenBack {
  ~FreeHeapGivenBack() { runtime::give_back_free_heap(); }
};

// A failed or stopped run takes away what it made; a recorded one keeps it.
struct LedgerCleanup {
  StagingLedger& ledger;
  ~LedgerCleanup() { ledger.remove_all(); }
};

Status refuse_activation(const runtime::Core& core, const downloads::Job& job) {
  const auto& jobs = core.downloads.jobs;
  const auto live = std::ranges::find(jobs, job.id, &downloads::Job::id);
  if (live != jobs.end() &&
      (live->status == downloads::job_status_text(downloads::JobStatus::paused) ||
       live->status == downloads::job_status_text(downloads::JobStatus::cancelled))) {
    return fail(std::string(PAUSED_BEFORE_ACTIVATION));
  }
  if (core.running_games.contains(job.game_id) || core.running_preparations.contains(job.game_id)) {
    return fail(std::string(CLOSE_GAME_BEFORE_ACTIVATION));
  }
  // A new record would change the versions a running removal compares its
  // copies with (a job resumed since may reach here while one runs).
  if (core.removals.contains(job.game_id)) return fail(std::string(core::REMOVAL_RUNNING));
  return {};
}

// One rename within the game folder that never replaces anything, then the
// game folder's entries flushed so the new name survives a power loss.
Status activate(const RunFolders& folders) {
  if (::renameat2(AT_FDCWD, folders.staging.c_str(), AT_FDCWD, folders.version.c_str(),
                  RENAME_NOREPLACE) != 0) {
    return fail("Could not activate the staged installation.");
  }
  const int game = ::open(folders.game.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (game >= 0) {
    ::fsync(game);
    ::close(game);
  }
  return {};
}

library::InstalledVersion new_version_record(const downloads::Job& job, const RunFolders& folders,
                                             const fs::path& executable_relative,
                                             bool data_prepared, StagedPackage staged) {
  library::InstalledVersion version;
  version.root = folders.version;
  version.executable = folders.version / executable_relative;
  version.version = job.release.tag;
  version.release_id = job.release.release_id;
  version.asset_id = job.asset.id;
  version.asset_name = job.asset.name;
  version.asset_url = job.asset.url;
  version.release_url = job.release.url;
  version.digest = text::ascii_lowered(job.asset.sha256.value_or(""));
  version.integrity_source = job.asset.integrity_source;
  version.dependency = job.asset.dependency;
  version.data_prepared = data_prepared;
  version.archive_bytes = job.asset.size;
  version.bytes = library::manifest_bytes(staged.files);
  version.files = std::move(staged.files);
  return version;
}

// The current version is the copy a repair replaces when the job installs
// its very package again and the run carried the user's files over from it
// (`carried_from`): that copy, which may be damaged, is no version to roll
// back to. Any other current version stays as a kept version.
library::Replacement replacement_of(const library::Entry* entry, const downloads::Job& job,
                                    const fs::path& carried_from) {
  if (!entry || !entry->managed || entry->uninstall_started) return library::Replacement::update;
  const library::InstalledVersion& current = entry->managed->current;
  if (current.root != carried_from || current.digest.empty() ||
      !text::same_digest(current.digest, job.asset.sha256.value_or(""))) {
    return library::Replacement::update;
  }
  return library::Replacement::repair;
}

struct Activated {
  // The copies the recorded installation no longer keeps, marked as being
  // removed in the very record that made the version current.
  std::vector<library::UnkeptCopy> unkept;
  Status outcome;
};

// Steps under the one hold of the lock: the refusals, the rename, the
// library record and the job's completion.
Result<Activated> activate_and_record(runtime::Core& core, const downloads::Job& job,
                                      const RunFolders& folders, StagedPackage staged,
                                      bool data_prepared, std::uint64_t total_bytes,
                                      const fs::path& carried_from, StagingLedger& ledger,
                                      const InstallationServices& services) {
  TRY(refuse_activation(core, job));
  const fs::path executable_relative =
      TRY(staged_executable_path(staged.executable, folders.staging));
  TRY(activate(folders));
  ledger.moved_to(folders.version);

  const library::Replacement replacement =
      replacement_of(library::find_library_entry(core.library, job.game_id), job, carried_from);
  TRY(library::record_managed_installation(
      core.library, job.game_id, job.title,
      new_version_record(job, folders, executable_relative, data_prepared, std::move(staged)),
      *services.clock, replacement));
  ledger.keep();
  Activated activated;
  auto unkept = copies_being_removed(
      *library::find_library_entry(core.library, job.game_id)->managed, folders.game);
  activated.unkept = std::move(unkept.taken);
  if (!unkept.set_aside.empty()) core.warning = one_warning(unkept.set_aside);

  downloads::Job* live = downloads::edit_job_by_id(core.downloads.jobs, job.id);
  if (live == nullptr) {
    activated.outcome = fail("Download removed.");
    return activated;
  }
  live->status = downloads::job_status_text(downloads::JobStatus::complete);
  live->downloaded = total_bytes;
  live->speed = 0;
  live->progress = 100;
  live->error.clear();
  // The version is installed and recorded: a failed save must not invite a
  // reinstall that would shift the kept versions, so the job stays complete
  // and the page learns of the save through the warning.
  if (auto saved = services.save_download_queue(core.downloads); !saved) {
    core.warning = saved.error();
  }
  return activated;
}

}  // namespace

Result<fs::path> staged_executable_path(const fs::path& executable, const fs::path& staging) {
  const fs::path normal = executable.lexically_normal();
  if (normal == staging.lexically_normal() || !library::lies_within(normal, staging)) {
    return fail("Invalid staged executable.");
  }
  return normal.lexically_relative(staging);
}

std::optional<library::InstalledVersion> previous_version_record(const library::Entry& entry) {
  if (!entry.managed) return std::nullopt;
  return entry.managed->current;
}

bool keeps_data_prepared(const downloads::Job& job, const library::InstalledVersion& previous) {
  return previous.data_prepared &&
         text::same_digest(previous.digest, job.asset.sha256.value_or(""));
}

Status install_downloaded_job(const runtime::SharedStore<runtime::Core>& store,
                              const downloads::Job& job, const fs::path& data_folder,
                              const std::vector<fs::path>& verified_files,
                              std::uint64_t total_bytes, const InstallationServices& services) {
  const FreeHeapGivenBack give_back;
  const RunFolders folders =
      TRY(prepare_game_folder(data_folder, job, documents::now_unix_millis(*services.clock)));
  {
    // What earlier runs of the game left when they were killed goes first.
    std::vector<fs::path> recorded;
    {
      auto core = TRY(store->lock());
      recorded = recorded_version_folders(core->library);
    }
    remove_leftover_stagings(folders.game, recorded);
  }
  StagingLedger ledger(folders.staging, folders.journal);
  LedgerCleanup cleanup{ledger};
  TRY(ledger.journal_status());

  const JobProgressContext context{services.update_job_progress, job.id, total_bytes};
  StagedPackage staged = TRY(stage_package(job, verified_files, folders.staging, context, ledger));
  TRY(library::inspect_executable(staged.executable));

  std::optional<library::InstalledVersion> previous;
  {
    auto core = TRY(store->lock());
    if (const auto* entry = library::find_library_entry(core->library, job.game_id)) {
      previous = previous_version_record(*entry);
    }
  }
  bool data_prepared = false;
  if (previous) {
    data_prepared = keeps_data_prepared(job, *previous);
    TRY(preserve_user_files(*previous, folders.staging, staged.executable, ledger));
  }
  TRY(services.update_job_progress(job.id, total_bytes, 0, downloads::JobStatus::activating, 100));

  Activated activated;
  std::optional<BegunRemoval> removal;
  {
    auto core = TRY(store->lock());
    activated =
        TRY(activate_and_record(*core, job, folders, std::move(staged), data_prepared, total_bytes,
                                previous ? previous->root : fs::path(), ledger, services));
    // Marked in the very hold that recorded them, so nothing that would
    // touch the copies slips in before their removal.
    removal = begin_removal(*core, store, job.game_id, std::move(activated.unkept));
  }
  // The version stands whatever becomes of them: a copy whose removal
  // stops stays marked, and the next start finishes it.
  if (removal) run_removal_apart(store, std::move(*removal), services.start_removal);
  if (!activated.outcome) return activated.outcome;
  for (const auto& file : verified_files) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  return {};
}

}  // namespace installation
