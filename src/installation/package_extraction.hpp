#pragma once
// Turning a downloaded, verified ZIP package into a new folder. The whole
// central directory is checked first (entry count, links, names, path
// rules, collisions, sizes, expansion ratio), so a package that breaks a
// rule writes nothing; only then is each entry streamed into a file that
// must not exist yet, flushed and hashed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/download_queue_document.hpp"
#include "installation/staging_ledger.hpp"
#include "library/installed_version.hpp"
#include "platform/zip_archive.hpp"
#include "runtime/result.hpp"

namespace installation {

inline constexpr std::uint64_t MAX_PACKAGE_ENTRIES = 50'000;
inline constexpr std::uint64_t MAX_PACKAGE_ENTRY_BYTES = 1'073'741'824;
inline constexpr std::uint64_t MAX_PACKAGE_TOTAL_BYTES = 4'294'967'296;
inline constexpr std::uint64_t MAX_COMPRESSION_RATIO = 1000;
// Entries up to this size are never ratio-checked.
inline constexpr std::uint64_t RATIO_CHECKED_ABOVE_BYTES = 1'048'576;

// One entry as the checks see it.
struct PlannedEntry {
  std::string path;  // checked, "/" separators, the archive's letter case
  bool directory = false;
  std::uint64_t size = 0;  // declared
};

// A staged version: where its executable is and every file it owns.
struct StagedPackage {
  std::filesystem::path executable;  // inside the destination
  std::vector<library::OwnedFile> files;
};

// How staging and extraction report into their job. The installation step
// binds `update_job_progress` to the shared Core; a report's failure is
// the stop text (or failure) that ends the run.
using JobProgressReport =
    std::function<Status(std::string_view job_id, std::uint64_t downloaded, std::uint64_t speed,
                         downloads::JobStatus status, std::uint64_t progress)>;

struct JobProgressContext {
  JobProgressReport update_job_progress;
  std::string job_id;
  std::uint64_t downloaded = 0;  // the job's downloaded byte count, reported unchanged
};

// Which share of the job's extraction progress one archive covers.
enum class ProgressMapping {
  whole,        // a single package: 0 to 100
  first_half,   // the engine archive of a dependency recipe: 0 to 50
  second_half,  // the package of a dependency recipe: 50 to 100
};

Status report_extraction_progress(const JobProgressContext& context, std::uint64_t step,
                                  std::uint64_t steps);
Status report_extraction_progress_first_half(const JobProgressContext& context, std::uint64_t step,
                                             std::uint64_t steps);
Status report_extraction_progress_second_half(const JobProgressContext& context, std::uint64_t step,
                                              std::uint64_t steps);

// Packages are made for Windows, where a name may be longer than the file
// system here takes; such a package is refused before anything is written.
inline constexpr std::string_view NAME_TOO_LONG =
    "The package contains a name longer than this system allows.";
// The longest file or folder name most Linux file systems take, in bytes.
inline constexpr std::uint64_t DEFAULT_MAX_NAME_BYTES = 255;

// The checking pass over the central directory: the number of entries, or
// the first rule one breaks. `max_name_bytes` is the longest name one path
// component may have where the package is written; `planned`, when given,
// sees each entry that met the rules.
Result<std::uint64_t> check_package_entries(
    const platform::ZipArchive& archive, std::uint64_t max_name_bytes = DEFAULT_MAX_NAME_BYTES,
    const std::function<void(const PlannedEntry&)>& planned = {});

// Extracts `archive` into `destination`, which must not exist yet. With an
// executable name the package must hold exactly one file of that name (ASCII
// letters compared without case) and `executable` names it; without one it
// stays empty. What the run makes is noted in `ledger`.
Result<StagedPackage> extract_package_zip(const std::filesystem::path& archive,
                                          const std::filesystem::path& destination,
                                          const std::optional<std::string>& executable,
                                          ProgressMapping mapping,
                                          const JobProgressContext& context, StagingLedger& ledger);

}  // namespace installation
