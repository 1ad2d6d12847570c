#pragma once
// The second half of a download job's run: the verified files become a new
// installed version. The package is staged into a fresh folder, the staged
// executable checked and the user's files carried over without the Core
// lock; then, under one hold of the lock and only while the job is wanted
// and the game idle, the folder goes live in one rename, the library
// records the version and the job completes. The versions that record
// keeps no more go on a thread of their own, so neither the job's end nor
// the next job waits for them (copy_removal.hpp).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/core.hpp"
#include "downloads/download_queue_state.hpp"
#include "installation/copy_removal.hpp"
#include "installation/package_extraction.hpp"
#include "library/installed_version.hpp"
#include "library/library_document.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace installation {

inline constexpr std::string_view PAUSED_BEFORE_ACTIVATION =
    "Paused or cancelled before activation.";
inline constexpr std::string_view CLOSE_GAME_BEFORE_ACTIVATION =
    "Close the game before activating its update.";

// What the run reports through and how it saves the queue; the registered
// step uses update_job_progress, save_download_queue, the system clock and
// std::thread.
struct InstallationServices {
  JobProgressReport update_job_progress;
  std::function<Status(const downloads::DownloadQueue&)> save_download_queue;
  const platform::Clock* clock = &platform::system_clock();
  // Where the removal of the versions the library keeps no more runs; null:
  // a detached thread.
  runtime::StartThread start_removal;
};

// Nothing when the job is complete, else a failure or stop text. A run that
// ends before its version is recorded takes away what it made on disk.
Status install_downloaded_job(const runtime::SharedStore<runtime::Core>& store,
                              const downloads::Job& job, const std::filesystem::path& data_folder,
                              const std::vector<std::filesystem::path>& verified_files,
                              std::uint64_t total_bytes, const InstallationServices& services);

// The staged executable's path relative to the staging folder; it must lie
// inside it ("Invalid staged executable.").
Result<std::filesystem::path> staged_executable_path(const std::filesystem::path& executable,
                                                     const std::filesystem::path& staging);

// A copy of the entry's current version, or none.
std::optional<library::InstalledVersion> previous_version_record(const library::Entry& entry);

// The prepared original data carries over only when the very same package
// (digest, letter case ignored) is installed again.
bool keeps_data_prepared(const downloads::Job& job, const library::InstalledVersion& previous);

}  // namespace installation
