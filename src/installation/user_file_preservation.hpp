#pragma once
// Carrying the user's own files from the current version into a staged new
// one before it goes live: every file the installation did not put there
// (saves, screenshots, mods, settings the game made) and every installed
// configuration file the user changed since. Files are copied, never moved,
// so the current version stays whole for a rollback. Links and oversized
// data are refused with a text that asks for manual migration.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "installation/staging_ledger.hpp"
#include "library/installed_version.hpp"
#include "runtime/result.hpp"

namespace installation {

inline constexpr std::uint64_t MAX_MIGRATED_USER_FILES = 50'000;
inline constexpr std::uint64_t MAX_MIGRATED_USER_BYTES = 68'719'476'736;
// Installed files with these extensions (ASCII case folded) carry over
// when the user changed them.
inline constexpr std::array<std::string_view, 9> PRESERVED_CONFIG_EXTENSIONS = {
    "ini", "cfg", "yml", "sav", "json", "json5", "jsonc", "toml", "yaml"};

// Copies into `new_root`; files beside and below the previous executable
// follow the executable into the folder of `new_executable`. Returns the
// number of files counted for copying. A previous folder that is gone has
// nothing to carry over. The whole folder is walked, and the limits checked,
// before the first copy; what is copied is noted in `ledger`.
Result<std::uint64_t> preserve_user_files(const library::InstalledVersion& previous,
                                          const std::filesystem::path& new_root,
                                          const std::filesystem::path& new_executable,
                                          StagingLedger& ledger);

}  // namespace installation
