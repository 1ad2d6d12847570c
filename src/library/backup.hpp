#pragma once
// The backup file: every library entry and the whole preferences document,
// written pretty to a file the user chooses. All three keys are required.
#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "library/library_document.hpp"
#include "preferences/preferences_document.hpp"
#include "runtime/result.hpp"

namespace library {

inline constexpr std::uint32_t BACKUP_VERSION = 1;
inline constexpr std::uint64_t MAX_BACKUP_FILE_BYTES = 16'777'216;
inline constexpr std::size_t MAX_BACKUP_ENTRIES = MAX_LIBRARY_ENTRIES;

struct Backup {
  std::uint32_t version = BACKUP_VERSION;
  std::vector<Entry> entries;  // ascending game id
  preferences::PreferencesDocument preferences;

  friend bool operator==(const Backup&, const Backup&) = default;
};

// Version 1 and at most 500 entries, else "Unsupported library backup.".
Status check_backup_limits(const Backup& backup);

}  // namespace library

template <>
struct json::Record<library::Backup> {
  using B = library::Backup;
  static constexpr std::string_view name = "Backup";
  static constexpr auto fields = std::make_tuple(json::required("version", &B::version),
                                                 json::required("entries", &B::entries),
                                                 json::required("preferences", &B::preferences));
};
