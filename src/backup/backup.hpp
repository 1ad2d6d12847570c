#pragma once
// The backup file: every library entry and the whole preferences document,
// written pretty to a file the user chooses. All three keys are required.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_document.hpp"
#include "preferences/preferences_document.hpp"
#include "runtime/result.hpp"

namespace backup {

inline constexpr std::uint32_t BACKUP_VERSION = 1;
inline constexpr std::uint64_t MAX_BACKUP_FILE_BYTES = 16'777'216;
inline constexpr std::size_t MAX_BACKUP_ENTRIES = library::MAX_LIBRARY_ENTRIES;

struct Backup {
  std::uint32_t version = BACKUP_VERSION;
  std::vector<library::Entry> entries;  // ascending game id
  preferences::PreferencesDocument preferences;

  friend bool operator==(const Backup&, const Backup&) = default;
};

// Version 1 and at most 500 entries, else "Unsupported library backup.".
Status check_backup_limits(const Backup& backup);

}  // namespace backup

template <>
struct json::Record<backup::Backup> {
  using B = backup::Backup;
  static constexpr std::string_view name = "Backup";
  static constexpr auto fields = std::make_tuple(json::required("version", &B::version),
                                                 json::required("entries", &B::entries),
                                                 json::required("preferences", &B::preferences));
};

namespace runtime {
struct Core;
}

namespace backup {

inline constexpr std::size_t MAX_BACKUP_ENTRY_ARGUMENTS = 32;
inline constexpr std::size_t MAX_BACKUP_ARGUMENT_BYTES = 1'024;
inline constexpr std::string_view BACKUP_IMPORT_CANCELLED = "Backup import cancelled.";
inline constexpr std::string_view BACKUP_BLOCKED =
    "Close tracked games and pause downloads before merging a backup.";

// The library in game-id order with every `managed` cleared and the
// preferences with every `cover` cleared. The caller holds the Core lock.
Backup make_backup(const runtime::Core& core);

// One argument longer than 1,024 bytes or holding a NUL byte.
bool any_invalid_argument(const std::vector<std::string>& arguments);

// True when a collection has the exact id, or a name equal when ASCII letters
// are compared without case.
bool collection_clashes(const std::vector<preferences::Collection>& collections,
                        std::string_view id, std::string_view name);

// A tracked game runs or a download job is in progress
// (core::any_download_in_progress): a paused one does not hold up a backup
// import. The caller holds the Core lock.
bool backup_merge_blocked(const runtime::Core& core);

// The store's read with the 16 MiB limit, the version and entry limits, and
// the preferences check: the backup as the import may use it.
Result<Backup> read_backup(const std::filesystem::path& path, std::uint64_t now);

// What the import learnt about one entry's executable outside the Core lock,
// with the file's identity before and after so the merge can tell whether it
// changed since.
struct ExecutableCheck {
  std::filesystem::path executable;  // as the entry names it
  Result<library::InspectedExecutable> inspected = fail("");
  std::optional<std::string> stamp;  // none: the file changed while it was read
};

// Inspects (and hashes) the executables of the entries the merge may take:
// those not in `existing` ids whose shape passes. Runs without the lock.
std::map<std::string, ExecutableCheck> check_backup_executables(
    const Backup& backup, const std::set<std::string>& existing);

struct MergeCounts {
  std::uint32_t merged = 0;
  std::uint32_t skipped = 0;
};

// The merge under the Core lock: the busy check, each entry in file order,
// then the preferences. An executable whose file changed since `checks` was
// made is inspected again here.
Result<MergeCounts> merge_backup(runtime::Core& core, const Backup& backup,
                                 const std::map<std::string, ExecutableCheck>& checks,
                                 std::uint64_t now);

std::string backup_summary(const MergeCounts& counts);

}  // namespace backup
