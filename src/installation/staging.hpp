#pragma once
// Staging a downloaded job into a new game folder by its game's recipe:
// a ZIP package is extracted; a portable executable is copied under the
// recipe's name; an engine plus game module extracts the engine archive,
// puts the package into "lanternoak-game-module" and copies the module the
// dependency names beside the engine as "Game.dll".
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "downloads/download_queue_document.hpp"
#include "installation/package_extraction.hpp"
#include "installation/staging_ledger.hpp"
#include "runtime/result.hpp"

namespace installation {

inline constexpr std::string_view GAME_MODULE_FOLDER = "lanternoak-game-module";
inline constexpr std::string_view GAME_MODULE_COPY = "Game.dll";

// Reports step 0 or 1 of a copy: progress 0 or 100.
Status report_staging_progress(const JobProgressContext& context, std::uint64_t step);

// `downloads` are the job's verified cache files in item order: the package,
// then the dependency's archive when the job's asset has one. `staging` must
// not exist yet; what is made there is noted in `ledger`.
Result<StagedPackage> stage_package(const downloads::Job& job,
                                    const std::vector<std::filesystem::path>& downloads,
                                    const std::filesystem::path& staging,
                                    const JobProgressContext& context, StagingLedger& ledger);

}  // namespace installation
