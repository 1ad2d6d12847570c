#pragma once
// The download worker: runs one job that the scheduler marked `downloading`,
// on the scheduler's thread, with a copy of the job. It fetches the job's
// files into the download cache with resume, keeps the job's progress and
// speed current, obeys the bandwidth limit, checks each file's size and
// SHA-256, and hands the verified files to the installation step.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/core.hpp"
#include "downloads/download_queue_document.hpp"
#include "downloads/installation_step.hpp"
#include "platform/clock.hpp"
#include "platform/http.hpp"
#include "platform/local_time.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"

namespace downloads {

inline constexpr std::size_t DOWNLOAD_CHUNK_BYTES = 65'536;
inline constexpr std::chrono::seconds QUEUE_SAVE_INTERVAL_SECS{2};

inline constexpr std::string_view CACHE_NOT_CREATED = "Could not create the download cache.";
inline constexpr std::string_view CACHE_IS_LINK = "The download cache cannot be a link.";
inline constexpr std::string_view MIGRATION_FAILED = "Could not migrate the partial download.";
inline constexpr std::string_view PARTIAL_IS_LINK = "A partial download cannot be a link.";
inline constexpr std::string_view RESET_FAILED = "Could not reset the incomplete download.";
inline constexpr std::string_view CONNECTION_FAILED =
    "The download connection failed. Retry to resume.";
inline constexpr std::string_view INVALID_RESUME_RANGE = "Invalid download resume range.";
inline constexpr std::string_view CACHE_NOT_WRITABLE = "Could not write the download cache.";
inline constexpr std::string_view DOWNLOAD_INTERRUPTED = "Download interrupted. Retry to resume.";
inline constexpr std::string_view DOWNLOAD_OVERSIZE = "Download exceeds its declared size.";
inline constexpr std::string_view DISK_WRITE_FAILED =
    "Could not write the download. Check free disk space.";
inline constexpr std::string_view DOWNLOAD_NOT_SAVED = "Could not save the download.";
inline constexpr std::string_view DOWNLOAD_INCOMPLETE =
    "The download is incomplete. Retry to resume.";
inline constexpr std::string_view INVALID_PACKAGE_NOT_REMOVED = "Could not remove the invalid package.";
inline constexpr std::string_view DIGEST_MISMATCH =
    "SHA-256 mismatch. Package rejected; retry for a fresh download.";

// What the worker and the scheduler use of the world, so tests can drive
// time, the network and the installation.
struct DownloadServices {
  const platform::Clock& clock;
  const platform::TimeZone& zone;
  std::function<void(std::chrono::nanoseconds)> sleep;
  // A new client for each connection (build_release_client for ReleaseUse::download).
  std::function<Result<std::unique_ptr<platform::http::Client>>()> build_client;
  InstallDownloadedJob install;
};

// The real clocks, time zone, sleep, release client and installation step.
DownloadServices production_download_services();

// Nothing when the job is complete, else a failure text (the scheduler
// records it) or a stop text of update_job_progress.
Status run_download_job(const runtime::SharedStore<runtime::Core>& store, const Job& job,
                        const DownloadServices& services);

}  // namespace downloads
